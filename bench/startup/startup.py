#!/usr/bin/env python3
"""Times Orvisto's start-up against the bare Qt WebKit peer, from exec to the first frame (ours: the
first globe frame in the window; the peer: its window painted with the page in it), and ours to idle,
with ours taken apart by the stages the program marks (ATLAS_STARTUP_MARKS).
Usage: startup.py ORVISTO PEER ATLAS_FOLDER OUT.json"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1024, 768
# In the order a start reaches them: the program's entry, the display and its HTML host loaded, the
# layout file, the globe list, the windows made and shown, the title page's globe request taken up
# by the idle pass, the model, the first globe frame, the place index, idle.
STAGES = ("main", "display", "layout", "globe-list", "windows", "globe-request", "model", "first-frame", "index",
          "idle")


def run(command, env, cwd, marks):
    """Milliseconds from exec to each mark (ours: the marks file; the peer: its "frame" line), plus
    "exit"; None when the program failed."""
    if marks and os.path.exists(marks):
        os.remove(marks)
    start = time.monotonic() * 1000.0
    result = subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            timeout=60)
    out = {"exit": time.monotonic() * 1000.0 - start}
    if result.returncode != 0:
        return None
    lines = result.stdout.decode(errors="replace").splitlines()
    if marks and os.path.exists(marks):
        with open(marks) as f:
            lines += f.read().splitlines()
    for line in lines:
        parts = line.split()
        if len(parts) == 2:
            try:
                out[parts[0]] = float(parts[1]) - start
            except ValueError:
                pass
    return out


def main():
    orvisto, peer, atlas, out = sys.argv[1:5]
    reps = int(os.environ.get("BENCH_REPS", "5"))
    with tempfile.TemporaryDirectory(prefix="startup-bench-") as scratch:
        marks = os.path.join(scratch, "marks.txt")
        env = dict(os.environ, ATLAS_MACHINE_DIR=os.path.join(scratch, "machine"),
                   XDG_DATA_HOME=os.path.join(scratch, "xdg"), XDG_RUNTIME_DIR=scratch,
                   ATLAS_DIALOG_LOG=os.path.join(scratch, "dialogs.log"), QT_QPA_PLATFORM="offscreen",
                   ATLAS_SCREEN="%dx%d" % (WIDTH, HEIGHT), ATLAS_STARTUP_MARKS=marks)
        shot = os.path.join(scratch, "shot.png")
        title = os.path.join(atlas, "HTML", "Title.htm")
        cases = {
            "ours_offscreen": ([orvisto, "--data", atlas, "--display", "offscreen", "--screenshot", shot], marks),
            "ours_headless": ([orvisto, "--data", atlas, "--display", "headless", "--screenshot", shot], marks),
            "peer_offscreen": ([peer, str(WIDTH), str(HEIGHT), title], None),
        }
        samples = {name: [] for name in cases}
        for name, (command, m) in cases.items():  # one run each first: files into the page cache
            run(command, env, scratch, m)
        for _ in range(reps):
            for name, (command, m) in cases.items():
                r = run(command, env, scratch, m)
                if r is not None:
                    samples[name].append(r)

    def median(name, key):
        values = [s[key] for s in samples[name] if key in s]
        return statistics.median(values) if values else None

    result = {}
    for name in ("ours_offscreen", "ours_headless"):
        for stage in STAGES + ("exit",):
            value = median(name, stage)
            if value is not None:
                result["%s_%s_ms" % (name, stage.replace("-", "_"))] = value
    for key in ("frame", "exit"):
        value = median("peer_offscreen", key)
        if value is not None:
            result["peer_offscreen_%s_ms" % key] = value
    if "peer_offscreen_frame_ms" in result:  # the goals table's name for the peer's figure
        result["peer_offscreen_ms"] = result["peer_offscreen_frame_ms"]
    with open(out, "w") as f:
        json.dump(result, f, indent=1)

    print("start-up, ms from exec (median of %d)" % reps)
    print("%-14s %12s %12s %12s" % ("stage", "offscreen", "headless", "peer"))
    for stage in STAGES + ("exit",):
        key = stage.replace("-", "_")
        a = result.get("ours_offscreen_%s_ms" % key)
        b = result.get("ours_headless_%s_ms" % key)
        c = result.get("peer_offscreen_frame_ms") if stage == "first-frame" else \
            result.get("peer_offscreen_exit_ms") if stage == "exit" else None
        print("%-14s %12s %12s %12s" % (stage, "%.1f" % a if a is not None else "-",
                                        "%.1f" % b if b is not None else "-", "%.1f" % c if c is not None else "-"))
    if "ours_offscreen_first_frame_ms" in result and "peer_offscreen_ms" in result:
        print("first frame, ours offscreen / peer: %.2f" %
              (result["ours_offscreen_first_frame_ms"] / result["peer_offscreen_ms"]))


if __name__ == "__main__":
    main()
