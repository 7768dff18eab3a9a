#!/usr/bin/env python3
"""Joins the engine's and the peers' Google Benchmark results into one table."""
import json
import os
import sys


def load(folder, name, clock="cpu_time"):
    path = os.path.join(folder, name + ".json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    out = {}
    entries = data.get("benchmarks", [])
    # With repetitions, the median of each case stands for it.
    if any(b.get("aggregate_name") == "median" for b in entries):
        entries = [b for b in entries if b.get("aggregate_name") == "median"]
    for b in entries:
        if b.get("error_occurred"):
            continue
        key = b.get("run_name", b["name"]).split("/min_time:")[0].split("/iterations:")[0]
        unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        b["ms"] = b[clock] * unit
        out[key] = b
    return out


def fmt(ms):
    if ms is None:
        return "-"
    return "%.3f" % ms if ms < 10 else "%.1f" % ms


def ratio(peer, ours):
    if peer is None or ours is None or ours == 0:
        return "-"
    return "%.2f" % (peer / ours)


def main():
    folder = sys.argv[1]
    ours = load(folder, "ours")
    lp1 = load(folder, "llvmpipe1")
    # Single-threaded sides are timed by the CPU time of their thread, which a busy machine
    # disturbs far less than wall time; llvmpipe with all its threads by wall time.
    lpn = load(folder, "llvmpipeN", "real_time")
    sp = load(folder, "softpipe")
    jpeg = load(folder, "libjpeg")

    def ms(table, key):
        b = table.get(key)
        return b["ms"] if b else None

    print("Frames (RGB565, steady state; medians of %s runs where repeated)." % os.environ.get("BENCH_REPS", "3"))
    print("Thread CPU time, except lp-N (wall time). Ratios are peer time / our time: above 1 we are faster.")
    print("%-46s %9s %6s %9s %7s %9s %7s %9s %7s %12s" % (
        "case", "ours ms", "fps", "lp-1 ms", "lp-1 x", "lp-N ms", "lp-N x", "soft ms", "soft x", "Mpix/s"))
    for key in [k for k in ours if k.startswith("frame/")]:
        o = ms(ours, key)
        filled = ours[key].get("filled", 0)
        print("%-46s %9s %6.0f %9s %7s %9s %7s %9s %7s %12.1f" % (
            key, fmt(o), 1000.0 / o, fmt(ms(lp1, key)), ratio(ms(lp1, key), o), fmt(ms(lpn, key)),
            ratio(ms(lpn, key), o), fmt(ms(sp, key)), ratio(ms(sp, key), o), filled * 1000.0 / o / 1e6))

    print()
    print("Tile decoding (warm; peer: libjpeg to RGB). Ratio is our time / libjpeg's: the goal is 1.3 or less.")
    print("%-28s %10s %10s %8s %10s" % ("case", "ours us", "jpeg us", "x", "Mpix/s"))
    for key in [k for k in ours if k.startswith("decode/")]:
        o = ms(ours, key)
        j = ms(jpeg, key)
        px = ours[key].get("pixels", 0)
        print("%-28s %10.1f %10s %8s %10.1f" % (
            key, o * 1000, "%.1f" % (j * 1000) if j else "-", ratio(o, j) if j else "-", px / (o / 1000) / 1e6))

    print()
    print("Engine only")
    for key in [k for k in ours if not k.startswith(("frame/", "decode/"))]:
        b = ours[key]
        extra = ", ".join("%s=%.4g" % (c, b[c]) for c in (
            "first_turn_ms", "second_turn_ms", "worst_frame_ms", "tiles_per_frame_max", "tiles_per_frame_mean")
            if c in b)
        print("%-36s %10s ms %s" % (key, fmt(ms(ours, key)), extra))

    print()
    print("Goals")
    for faces in ("16384", "65536"):
        key = "frame/1024x768/%s/persp/plain/default" % faces
        print("  1024x768 %s faces, perspective, default view: llvmpipe-1 / ours = %s (goal >= 3)" % (
            faces, ratio(ms(lp1, key), ms(ours, key))))
    worst = None
    for key in [k for k in ours if k.startswith("decode/")]:
        o, j = ms(ours, key), ms(jpeg, key)
        if o and j:
            worst = max(worst or 0, o / j)
    print("  tile decode, worst ours / libjpeg = %s (goal <= 1.3)" % ("%.2f" % worst if worst else "-"))


if __name__ == "__main__":
    main()
