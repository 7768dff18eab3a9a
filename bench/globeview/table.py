#!/usr/bin/env python3
"""Prints the globe view benchmark's results: ours beside the bare calls, a turning frame's stages
(milliseconds per frame), headless and on Qt's offscreen display, and a request's stages.
Usage: table.py HEADLESS.json [OFFSCREEN.json]"""
import json
import sys

SIZES = ("1024x768", "1920x1080", "3840x2160")
STAGES = (("1_animate", "animation step"), ("2_clear", "clear"), ("3_render", "engine render"),
          ("4_overlays", "overlays (scale bar, cross)"), ("5_copy", "copy to the window's bitmap"),
          ("6_compose", "composition of the screen"), ("7_present", "presentation (display pass)"))
REQUEST_STAGES = (("1_project", "project file"), ("2_project_files", "project's other files"),
                  ("3_level_files", "level's model and gazetteer"), ("4_frame", "first frame"),
                  ("5_copy", "copy to the window's bitmap"), ("6_present", "presentation (display pass)"))


def load(path):
    try:
        with open(path) as f:
            return [b for b in json.load(f)["benchmarks"] if "real_time" in b]
    except (OSError, ValueError, KeyError):
        return []


def find(runs, name, size):
    prefix = name + "/" + size.replace("x", "/")
    for b in runs:
        if b["name"].startswith(prefix):
            return b
    return None


def ms(b):
    return None if b is None else b["real_time"]


def main():
    headless = load(sys.argv[1])
    offscreen = load(sys.argv[2]) if len(sys.argv) > 2 else []
    print("%-10s %-32s %10s %10s %7s" % ("size", "case", "ours ms", "bare ms", "ratio"))
    for size in SIZES:
        if find(headless, "turn/ours", size) is None:
            continue
        for label, ours, bare in (("load to first frame", "load/ours", "load/bare"),
                                  ("frame while turning", "turn/ours", "render/bare"),
                                  ("still, labels and grid", "still/ours", "still/bare"),
                                  ("still / bare render alone", "still/ours", "render/bare")):
            a, b = ms(find(headless, ours, size)), ms(find(headless, bare, size))
            if a is None or b is None:
                print("%-10s %-32s %10s" % (size, label, "missing"))
                continue
            print("%-10s %-32s %10.2f %10.2f %7.2f" % (size, label, a, b, a / b))
        request = find(headless, "load/ours", size)
        if request is not None and "frames" in request:
            print("%-10s %-32s %10.1f" % (size, "frames drawn for one request", request["frames"]))
        a, b = ms(find(offscreen, "turn/ours", size)), ms(find(headless, "turn/ours", size))
        if a is not None and b is not None:
            print("%-10s %-32s %10.2f %10.2f %7.2f" % (size, "turning, offscreen Qt / headless", a, b, a / b))
    print()
    print("stages of a turning frame, ms per frame")
    print("%-10s %-32s %10s %10s" % ("size", "stage", "headless", "offscreen"))
    for size in SIZES:
        h, o = find(headless, "stages/turn", size), find(offscreen, "stages/turn", size)
        if h is None:
            continue
        total_h = total_o = 0.0
        for key, label in STAGES:
            a = h.get(key)
            b = o.get(key) if o else None
            total_h += a or 0
            total_o += b or 0
            print("%-10s %-32s %10.3f %10s" % (size, label, a or 0, "%.3f" % b if b is not None else "-"))
        print("%-10s %-32s %10.3f %10s" % (size, "sum", total_h, "%.3f" % total_o if o else "-"))
        for key, label, unit in (("busy", "processor time, all threads", "ms"),
                                 ("sleeps", "threads gone to sleep", "count")):
            if key in h:
                print("%-10s %-32s %10.3f %10s %s" % (size, label, h[key],
                                                      "%.3f" % o[key] if o and key in o else "-", unit))
    print()
    print("stages of a request to its first frame, ms per request (headless)")
    for size in SIZES:
        h = find(headless, "stages/load", size)
        if h is None:
            continue
        total = 0.0
        for key, label in REQUEST_STAGES:
            total += h.get(key) or 0
            print("%-10s %-32s %10.3f" % (size, label, h.get(key) or 0))
        print("%-10s %-32s %10.3f" % (size, "sum", total))
    idle = find(headless, "idle/turn", "1024x768")
    if idle is not None and "idle_busy" in idle:
        print("%-10s %-32s %10.3f" % ("1024x768", "processor ms, 30 ms after a turn", idle["idle_busy"]))


if __name__ == "__main__":
    main()
