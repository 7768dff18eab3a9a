#!/usr/bin/env python3
"""The launcher end to end: the sample CD run headless with an input script. Checks the dialog log
line for line, a hot-spot click, a screenshot at a few pixels, and that SIGTERM ends it with 0.

usage: end_to_end.py MAKE_LAUNCHER_SAMPLE"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from png_pixel import pixel, read_png  # noqa: E402


def background_like(c):
    return abs(c[0] - 10) <= 4 and abs(c[1] - 20) <= 4


def log_lines(path):
    try:
        return open(path, encoding="utf-8").read().splitlines()
    except FileNotFoundError:
        return []


def png_complete(path):
    """Whether the file is there and written to its end (the IEND chunk is last)."""
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            if f.tell() < 20:
                return False
            f.seek(-12, os.SEEK_END)
            return f.read() == b"\x00\x00\x00\x00IEND\xaeB`\x82"
    except FileNotFoundError:
        return False


def wait_for(condition, proc, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        assert proc.poll() is None, "the launcher ended (status %s) before %s" % (proc.returncode, what)
        assert time.monotonic() < deadline, "no %s after %d s" % (what, seconds)
        time.sleep(0.05)


def main():
    make_sample = sys.argv[1]
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as tmp:
        cd = os.path.join(tmp, "cd")
        subprocess.run([make_sample, cd], check=True)
        program = os.path.join(cd, "launcher")
        assert os.path.exists(program), "the program was not copied onto the CD"
        shot = os.path.join(tmp, "shot.png")
        log = os.path.join(tmp, "dialogs.jsonl")
        script = os.path.join(tmp, "input.txt")
        # The main window (640 x 480) is centred on 1024 x 768: its top-left is (192, 144). The
        # buttons sprite lies at (340, 110) in it; Atlas is its first button, Tour the second.
        with open(script, "w") as f:
            # Script times count from the start: the first move leaves the window a wide margin
            # to come up (about half a second under the sanitizers on a quiet machine).
            f.write("4000 move 600 300\n"
                    "4100 click 600 300\n"
                    "4300 move 600 360\n"
                    "4400 click 600 360\n"
                    "5500 screenshot %s\n" % shot)
        env = dict(os.environ, ATLAS_DISPLAY="headless", ATLAS_SCREEN="1024x768", ATLAS_DIALOG_LOG=log,
                   ATLAS_INPUT_SCRIPT=script, ATLAS_MACHINE_DIR=os.path.join(tmp, "machine"))
        proc = subprocess.Popen([program], cwd=tmp, env=env)
        try:
            # What the program gives: the Atlas click's message box in the dialog log, and the
            # scripted screenshot once the whole file is written. Nothing is timed here but the
            # overall limit, generous for the sanitizers on a loaded machine.
            wait_for(lambda: log_lines(log) and png_complete(shot), proc, 120,
                     "the dialog log line and the screenshot")
            assert proc.poll() is None, "the launcher ended by itself (status %s)" % proc.returncode
            proc.send_signal(signal.SIGTERM)
            status = proc.wait(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        assert status == 0, "exit status %d after SIGTERM" % status

        lines = log_lines(log)
        expected = [{"program": "launcher", "kind": "message", "caption": "Sample CD",
                     "text": "The atlas would start from here.", "answer": "OK"}]
        assert [json.loads(l) for l in lines] == expected, lines
        assert lines[0] == json.dumps(expected[0], separators=(",", ":")), lines[0]

        png = read_png(shot)
        assert png.size == (1024, 768), png.size
        # The mouse was last over Tour (second button, screen y 314..362); Tour moved the list on.
        checks = [
            ((20, 20), lambda c: c != pixel(png, 400, 300), "desktop outside the window"),
            ((193, 145), lambda c: c == pixel(png, 20, 20), "the rounded corner is cut away"),
            ((550, 340), lambda c: c[0] > 200 and c[1] > 150 and c[2] < 120, "Tour is highlighted under the mouse"),
            ((550, 280), lambda c: c[2] > c[0], "Atlas is back to normal"),
            ((560, 490), lambda c: c[1] > c[0] and c[1] > c[2], "the list shows its second item"),
        ]
        for (x, y), test, what in checks:
            assert test(pixel(png, x, y)), "%s: pixel %s at (%d, %d)" % (what, pixel(png, x, y), x, y)
        # The turning globe: whichever of its frames is up, its disc (window (50, 140), 200 pixels
        # across) hides the window's starry blue background (red 10, green 20) almost everywhere.
        centre, radius = (192 + 50 + 100, 144 + 140 + 100), 90
        disc = [(x, y) for y in range(centre[1] - radius, centre[1] + radius, 3)
                for x in range(centre[0] - radius, centre[0] + radius, 3)
                if (x - centre[0]) ** 2 + (y - centre[1]) ** 2 < radius ** 2]
        covered = sum(1 for x, y in disc if not background_like(pixel(png, x, y)))
        assert covered > 0.9 * len(disc), "the globe is drawn: %d of %d pixels" % (covered, len(disc))
    print("launcher end to end: ok")


if __name__ == "__main__":
    main()
