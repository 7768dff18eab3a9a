#!/usr/bin/env python3
"""Joins the engine's and the peers' Google Benchmark results into one table.

Usage: table.py RESULTS [BEFORE]. BEFORE is the results folder of an earlier run; its figures are
printed beside this run's in the summary. A folder from before the engine had worker threads holds
one "ours" file (single-threaded, CPU time), which stands for both of our columns.
"""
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


class Run:
    """One run's results: our single-threaded and threaded sides and the peers."""

    def __init__(self, folder):
        self.ours1 = load(folder, "ours1") or load(folder, "ours")
        # Threaded: wall time. Without a threaded run, the single-threaded one stands in.
        self.oursN = load(folder, "oursN", "real_time") or self.ours1
        # Single-threaded sides are timed by the CPU time of their thread, which a busy machine
        # disturbs far less than wall time; llvmpipe with all its threads by wall time.
        self.lp1 = load(folder, "llvmpipe1")
        self.lpN = load(folder, "llvmpipeN", "real_time")
        self.sp = load(folder, "softpipe")
        self.jpeg = load(folder, "libjpeg")


def ms(table, key):
    b = table.get(key)
    return b["ms"] if b else None


def fmt(v):
    if v is None:
        return "-"
    return "%.3f" % v if v < 10 else "%.1f" % v


def ratio(peer, ours):
    if peer is None or ours is None or ours == 0:
        return None
    return peer / ours


def rfmt(r):
    return "-" if r is None else "%.2f" % r


def frames(run):
    return [k for k in run.ours1 if k.startswith("frame/")]


def worst_decode(run):
    worst = None
    for key in [k for k in run.ours1 if k.startswith("decode/")]:
        r = ratio(ms(run.ours1, key), ms(run.jpeg, key))
        if r is not None:
            worst = max(worst or 0, r)
    return worst


def threaded_range(run, sizes):
    values = [ratio(ms(run.lpN, k), ms(run.oursN, k)) for k in frames(run) if k.split("/")[1] in sizes]
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return "%.2f to %.2f" % (min(values), max(values))


def cold(run):
    b = run.oursN.get("rotation/1024x768/65536/cold") or run.ours1.get("rotation/1024x768/65536/cold")
    if not b:
        return "-"
    worst = b.get("worst_frame_ms")
    warm = b.get("worst_view_warm_ms")
    text = "worst %.1f ms" % worst if worst is not None else "-"
    if warm:
        # The run's own ratio (a median over repetitions), not the ratio of two medians.
        text += " / warm %.1f ms: %.2f" % (warm, b.get("worst_over_warm", worst / warm))
    elif b.get("second_turn_ms"):
        text += " (warm turn mean %.1f ms)" % (b["second_turn_ms"] / 360)
    if "first_over_warm" in b:
        text += " (first frame %.2f, 99th percentile %.2f)" % (b["first_over_warm"], b["p99_over_warm"])
    peer = run.lpN.get("rotation/1024x768/65536/cold")
    if peer:
        text += "; llvmpipe first frame %.1f ms, warm %.1f ms" % (peer["first_frame_ms"], peer["warm_frame_ms"])
    return text


def summary(after, before):
    rows = []
    for faces in ("16384", "65536"):
        key = "frame/1024x768/%s/persp/plain/default" % faces
        rows.append(("1024x768, %sk faces, perspective, default view: llvmpipe 1 thread / ours 1 thread"
                     % faces[:2], lambda r, k=key: rfmt(ratio(ms(r.lp1, k), ms(r.ours1, k))), ">= 5"))
        rows.append(("  the same, llvmpipe 1 thread / ours with its threads",
                     lambda r, k=key: rfmt(ratio(ms(r.lp1, k), ms(r.oursN, k))), ">= 5"))
    rows.append(("every 1024x768 and 1920x1080 case: llvmpipe all threads / ours with its threads",
                 lambda r: threaded_range(r, ("1024x768", "1920x1080")), ">= 1.5 in every case"))
    for view in ("default", "closeup"):
        key = "frame/3840x2160/65536/persp/plain/%s" % view
        rows.append(("3840x2160, 65k faces, %s view: llvmpipe all threads / ours with its threads" % view,
                     lambda r, k=key: rfmt(ratio(ms(r.lpN, k), ms(r.oursN, k))), "> 1"))
        rows.append(("  the same, llvmpipe 1 thread / ours 1 thread",
                     lambda r, k=key: rfmt(ratio(ms(r.lp1, k), ms(r.ours1, k))), "> 1"))
    rows.append(("cold globe, 1024x768, 65k faces, 512 tiles: worst frame / warm frame of that view",
                 cold, "<= 2"))
    rows.append(("tile decode, worst case ours / libjpeg to RGB", lambda r: rfmt(worst_decode(r)), "<= 1.1"))

    print("Summary")
    print("| figure | before | after | goal |")
    print("|---|---|---|---|")
    for name, get, goal in rows:
        print("| %s | %s | %s | %s |" % (name, get(before) if before else "-", get(after), goal))


def main():
    run = Run(sys.argv[1])
    before = Run(sys.argv[2]) if len(sys.argv) > 2 else None

    print("Frames (RGB565, steady state; medians of %s runs where repeated)." % os.environ.get("BENCH_REPS", "3"))
    print("ours-1: one thread (ZEQ_THREADS=1), thread CPU time; ours-N: with its worker threads, wall time;")
    print("lp-1, soft: thread CPU time; lp-N: wall time. Ratios are peer time / our time: above 1 we are faster.")
    print("%-46s %9s %9s %7s %9s %9s %7s %9s %7s %10s" % (
        "case", "ours-1 ms", "lp-1 ms", "lp-1 x", "ours-N ms", "lp-N ms", "lp-N x", "soft ms", "soft x", "Mpix/s N"))
    for key in frames(run):
        o1, oN = ms(run.ours1, key), ms(run.oursN, key)
        filled = run.ours1[key].get("filled", 0)
        print("%-46s %9s %9s %7s %9s %9s %7s %9s %7s %10s" % (
            key, fmt(o1), fmt(ms(run.lp1, key)), rfmt(ratio(ms(run.lp1, key), o1)), fmt(oN), fmt(ms(run.lpN, key)),
            rfmt(ratio(ms(run.lpN, key), oN)), fmt(ms(run.sp, key)), rfmt(ratio(ms(run.sp, key), o1)),
            "%.1f" % (filled * 1000.0 / oN / 1e6) if oN else "-"))

    print()
    print("Tile decoding (warm; peer: libjpeg to RGB). Ratio is our time / libjpeg's.")
    print("%-28s %10s %10s %8s %10s" % ("case", "ours us", "jpeg us", "x", "Mpix/s"))
    for key in [k for k in run.ours1 if k.startswith("decode/")]:
        o = ms(run.ours1, key)
        j = ms(run.jpeg, key)
        px = run.ours1[key].get("pixels", 0)
        print("%-28s %10.1f %10s %8s %10.1f" % (
            key, o * 1000, "%.1f" % (j * 1000) if j else "-", rfmt(ratio(o, j)), px / (o / 1000) / 1e6))

    print()
    print("Engine only")
    counters = ("first_turn_ms", "second_turn_ms", "worst_frame_ms", "worst_view_warm_ms", "worst_over_warm",
                "first_over_warm", "p99_over_warm", "tiles_per_frame_max", "tiles_per_frame_mean")
    for label, table in (("1 thread", run.ours1), ("threads", run.oursN)):
        for key in [k for k in table if not k.startswith(("frame/", "decode/"))]:
            b = table[key]
            extra = ", ".join("%s=%.4g" % (c, b[c]) for c in counters if c in b)
            print("%-36s %-8s %10s ms %s" % (key, label, fmt(ms(table, key)), extra))
        if run.oursN is run.ours1:
            break

    print()
    summary(run, before)


if __name__ == "__main__":
    main()
