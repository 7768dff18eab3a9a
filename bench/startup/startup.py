#!/usr/bin/env python3
"""Times Orvisto's start-up against the bare Qt WebKit peer, each run from exec to exit.
Usage: startup.py ORVISTO PEER ATLAS_FOLDER OUT.json"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1024, 768


def timed(command, env, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=60)
    elapsed = (time.perf_counter() - start) * 1000.0
    return elapsed if result.returncode == 0 else None


def main():
    orvisto, peer, atlas, out = sys.argv[1:5]
    reps = int(os.environ.get("BENCH_REPS", "5"))
    with tempfile.TemporaryDirectory(prefix="startup-bench-") as scratch:
        env = dict(os.environ, ATLAS_MACHINE_DIR=os.path.join(scratch, "machine"),
                   XDG_DATA_HOME=os.path.join(scratch, "xdg"), XDG_RUNTIME_DIR=scratch,
                   ATLAS_DIALOG_LOG=os.path.join(scratch, "dialogs.log"), QT_QPA_PLATFORM="offscreen",
                   ATLAS_SCREEN="%dx%d" % (WIDTH, HEIGHT))
        shot = os.path.join(scratch, "shot.png")
        title = os.path.join(atlas, "HTML", "Title.htm")
        cases = {
            "ours_offscreen_first_frame_ms": [orvisto, "--data", atlas, "--display", "offscreen", "--screenshot", shot],
            "ours_headless_idle_ms": [orvisto, "--data", atlas, "--display", "headless", "--screenshot", shot],
            "peer_offscreen_ms": [peer, str(WIDTH), str(HEIGHT), title],
        }
        times = {name: [] for name in cases}
        for name, command in cases.items():  # one run each first: files into the page cache
            timed(command, env, scratch)
        for _ in range(reps):
            for name, command in cases.items():
                t = timed(command, env, scratch)
                if t is not None:
                    times[name].append(t)
    result = {name: statistics.median(v) for name, v in times.items() if v}
    with open(out, "w") as f:
        json.dump(result, f, indent=1)
    print("%-44s %10s" % ("start-up, exec to exit (median ms)", "ms"))
    for name in cases:
        print("%-44s %10s" % (name, "%.1f" % result[name] if name in result else "failed"))
    if "ours_offscreen_first_frame_ms" in result and "peer_offscreen_ms" in result:
        print("%-44s %10.2f" % ("ours offscreen / peer", result["ours_offscreen_first_frame_ms"] /
                                result["peer_offscreen_ms"]))


if __name__ == "__main__":
    main()
