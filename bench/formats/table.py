#!/usr/bin/env python3
"""The format readers' figures as ratios: formats.json (Google Benchmark) and pg_scale.txt."""
import json
import os
import sys


def load_benchmarks(path):
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        entries = json.load(f).get("benchmarks", [])
    if any(b.get("aggregate_name") == "median" for b in entries):
        entries = [b for b in entries if b.get("aggregate_name") == "median"]
    out = {}
    for b in entries:
        if not b.get("error_occurred"):
            out[b.get("run_name", b["name"])] = b
    return out


def load_scale(path):
    out = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                name, _, value = line.strip().partition(" ")
                out[name] = value
    return out


def main():
    folder = sys.argv[1]
    bench = load_benchmarks(os.path.join(folder, "formats.json"))
    scale = load_scale(os.path.join(folder, "pg_scale.txt"))

    def cpu(name):
        b = bench.get(name)
        return b["cpu_time"] if b else None

    def rate(name):
        b = bench.get(name)
        return b.get("bytes_per_second", 0) / 1e6 if b else None

    def num(name):
        try:
            return float(scale[name])
        except (KeyError, ValueError):
            return None

    def show(value, digits=2):
        return "-" if value is None else ("%%.%df" % digits) % value

    rows = []
    floor = cpu("BM_SortedArrayLowerBound/1000000")
    for label, name in [("warm", "BM_LowerBoundWarm/1000000"), ("cold", "BM_LowerBoundCold/1000000")]:
        ours = cpu(name)
        ratio = ours / floor if ours and floor else None
        rows.append(("keyword index LowerBound, 10^6 keys, %s: ours / sorted array" % label, show(ratio), "<= 2" if label == "warm" else ""))
    rows.append(("PG ReadPG, 50 MB, first parse in a process: MB/s", show(num("pg/ReadPG/50MB/MBps"), 1), ">= 100"))
    rows.append(("PG ReadPG, 50 MB, repeated in one process: MB/s", show(rate("BM_ReadPG/50"), 1), ">= 100"))
    rows.append(("PG ReadPG, 5 MB, first parse in a process: MB/s", show(num("pg/ReadPG/5MB/MBps"), 1), ""))
    rows.append(("PG ReadPG time, 50 MB / 5 MB, first parse", show(num("pg/ReadPG/time50over5")), "<= 11"))
    rows.append(("PG ReadPG page faults, 50 MB / 5 MB, first parse (%s per MB)" % show(num("pg/ReadPG/50MB/faults_per_MB"), 0),
                 show(num("pg/ReadPG/faults50over5")), "10 when linear"))
    warm5, warm50 = cpu("BM_ReadPG/5"), cpu("BM_ReadPG/50")
    rows.append(("PG ReadPG time, 50 MB / 5 MB, repeated", show(warm50 / warm5 if warm5 and warm50 else None), "<= 11"))
    rows.append(("PG ReadPG, 50 MB: peak memory / file size", show(num("pg/ReadPG/50MB/peak_over_file")), ""))
    rows.append(("PGTree, 50 MB, first parse: MB/s", show(num("pg/PGTree/50MB/MBps"), 1), ""))
    rows.append(("PGTree, 50 MB, repeated: MB/s", show(rate("BM_PGTree/50"), 1), ""))
    rows.append(("PGTree time, 50 MB / 5 MB, first parse", show(num("pg/PGTree/time50over5")), "<= 11"))
    rows.append(("pgdump, 50 MB: peak memory / file size", show(num("pg/pgdump/50MB/peak_over_file")), "<= 4"))
    rows.append(("pgdump, 10^7 empty blocks: peak memory / file size", show(num("pg/empty_blocks/pgdump/peak_over_file")), "<= 4"))
    rows.append(("PGTree, 10^7 empty blocks: peak memory / file size", show(num("pg/empty_blocks/PGTree/peak_over_file")), "<= 4"))
    rows.append(("pgdump, %s MB of one line: peak memory / file size (%s)" % (
        show(num("pg/oneline/MB"), 0), scale.get("pg/oneline/pgdump/outcome", "-")),
        show(num("pg/oneline/pgdump/peak_over_file")), "<= 4"))
    rows.append(("ReadPG, 10^6-deep nesting: peak MB (%s)" % scale.get("pg/deep/ReadPG/outcome", "-"),
                 show(num("pg/deep/ReadPG/peak_MB"), 1), "depth error"))

    print("Format readers (medians of %s runs; processor time). Load average before: %s, after: %s." % (
        os.environ.get("BENCH_REPS", "3"), sys.argv[2] if len(sys.argv) > 2 else "-",
        sys.argv[3] if len(sys.argv) > 3 else "-"))
    width = max(len(r[0]) for r in rows)
    print("%-*s %9s  %s" % (width, "figure", "value", "goal"))
    for label, value, goal in rows:
        print("%-*s %9s  %s" % (width, label, value, goal))


if __name__ == "__main__":
    main()
