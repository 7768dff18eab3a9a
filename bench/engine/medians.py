#!/usr/bin/env python3
"""Joins several Google Benchmark JSON outputs of the same cases into one, each case's median.

Usage: medians.py OUT IN... Every input holds one run of each case; the output holds, per case,
an entry marked as the "median" aggregate whose times and counters are the medians over the
inputs (the middle one, or the mean of the middle two), as --benchmark_repetitions would report.
"""
import json
import statistics
import sys


def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    cases = {}
    order = []
    context = {}
    for path in inputs:
        with open(path) as f:
            data = json.load(f)
        context = data.get("context", context)
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                continue
            name = b.get("run_name", b["name"])
            if name not in cases:
                cases[name] = []
                order.append(name)
            cases[name].append(b)
    merged = []
    for name in order:
        runs = cases[name]
        entry = dict(runs[0])
        for key, value in runs[0].items():
            if isinstance(value, (int, float)) and not isinstance(value, bool) and key not in (
                    "repetitions", "repetition_index", "threads", "family_index", "per_family_instance_index"):
                values = [r[key] for r in runs if isinstance(r.get(key), (int, float))]
                entry[key] = statistics.median(values)
        entry["run_type"] = "aggregate"
        entry["aggregate_name"] = "median"
        entry["repetitions"] = len(runs)
        merged.append(entry)
    with open(out, "w") as f:
        json.dump({"context": context, "benchmarks": merged}, f, indent=1)


if __name__ == "__main__":
    main()
