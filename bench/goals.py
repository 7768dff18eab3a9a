#!/usr/bin/env python3
"""Prints the frame goals: each figure of the globe view, the globe control and start-up as a ratio
of ours to its peer measured in the same run, beside its goal.
Usage: goals.py RESULTS_FOLDER (globeview.json, globeview-offscreen.json, controls.json, startup.json)"""
import json
import os
import sys


def load(folder, name):
    try:
        with open(os.path.join(folder, name)) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    if isinstance(data, dict) and "benchmarks" in data:
        out = {}
        for b in data["benchmarks"]:
            if "real_time" not in b or b.get("aggregate_name", "median") != "median":
                continue
            out[b.get("run_name", b["name"]).split("/iterations:")[0]] = b["real_time"]
        return out
    return data


def main():
    folder = sys.argv[1]
    view = load(folder, "globeview.json")
    offscreen = load(folder, "globeview-offscreen.json")
    controls = load(folder, "controls.json")
    startup = load(folder, "startup.json")

    def ratio(a, b):
        return None if a is None or b is None or b == 0 else a / b

    rows = []
    for size in ("1024/768", "1920/1080", "3840/2160"):
        rows.append(("turning frame / bare render, " + size.replace("/", "x"),
                     ratio(view.get("turn/ours/" + size), view.get("render/bare/" + size)), 1.3))
    rows.append(("still frame, labels and grid / bare render + bare label and grid calls, 1024x768",
                 ratio(view.get("still/ours/1024/768"), view.get("still/bare/1024/768")), 1.3))
    rows.append(("request to first frame / bare load + first render, 1024x768",
                 ratio(view.get("load/ours/1024/768"), view.get("load/bare/1024/768")), 1.5))
    for size in ("640/480", "1024/768"):
        rows.append(("globe control drag frame / bare render, " + size.replace("/", "x"),
                     ratio(controls.get("globe/drag/" + size), controls.get("globe/bare/" + size)), 1.3))
    rows.append(("turning frame on the offscreen Qt display / headless, 1024x768",
                 ratio(offscreen.get("turn/ours/1024/768"), view.get("turn/ours/1024/768")), 1.2))
    rows.append(("Orvisto exec to first globe frame / bare Qt WebKit peer, offscreen",
                 ratio(startup.get("ours_offscreen_first_frame_ms"), startup.get("peer_offscreen_ms")), 1.3))

    print("%-84s %8s %6s  %s" % ("figure", "ours", "goal", "met"))
    for label, value, goal in rows:
        if value is None:
            print("%-84s %8s %6s  %s" % (label, "-", "<=%.1f" % goal, "not measured"))
        else:
            print("%-84s %8.2f %6s  %s" % (label, value, "<=%.1f" % goal, "yes" if value <= goal else "no"))
    idle = startup.get("ours_headless_idle_ms")
    label = "Orvisto exec to idle, headless, full sample (seconds; goal on a quiet machine)"
    if idle is None:
        print("%-84s %8s %6s  %s" % (label, "-", "<=0.25", "not measured"))
    else:
        print("%-84s %8.3f %6s  %s" % (label, idle / 1000.0, "<=0.25", "yes" if idle <= 250 else "no"))


if __name__ == "__main__":
    main()
