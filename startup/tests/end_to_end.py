#!/usr/bin/env python3
"""Both start-up programs end to end on the headless screen, with the sample INI files, a stub atlas
and setup program that record their starts, the dialog log and an input script.

usage: end_to_end.py INTROREEL AUTORUN TORMEL_OCX START_RECORDER SAMPLE_DIR"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def run(program, folder, tmp, script_lines, screen="1024x768"):
    """Runs the program copied into folder; returns (dialog log entries, seconds from the first
    recorded start to the end, exit status)."""
    log = os.path.join(tmp, "dialogs.jsonl")
    record = os.path.join(tmp, "starts.txt")
    script = os.path.join(tmp, "input.txt")
    for path in (log, record):
        if os.path.exists(path):
            os.remove(path)
    with open(script, "w") as f:
        f.write("".join(line + "\n" for line in script_lines))
    env = dict(os.environ, ATLAS_DISPLAY="headless", ATLAS_SCREEN=screen, ATLAS_DIALOG_LOG=log,
               ATLAS_INPUT_SCRIPT=script, ATLAS_MACHINE_DIR=os.path.join(tmp, "machine"),
               START_RECORD_OUT=record)
    proc = subprocess.Popen([os.path.join(folder, os.path.basename(program))], cwd=tmp, env=env)
    started, deadline = None, time.time() + 90
    while proc.poll() is None and time.time() < deadline:
        if started is None and os.path.exists(record):
            started = time.time()
        time.sleep(0.02)
    if proc.poll() is None:
        proc.kill()
        raise AssertionError("%s did not end" % program)
    ended = time.time()
    entries = []
    if os.path.exists(log):
        entries = [json.loads(line) for line in open(log, encoding="utf-8")]
    starts = open(record).read().splitlines() if os.path.exists(record) else []
    return entries, starts, (ended - started) if started else None, proc.returncode


def check(cond, what):
    if not cond:
        raise AssertionError(what)
    print("ok:", what)


def main():
    introreel, autorun, tormel, recorder, sample = sys.argv[1:6]
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as tmp:
        folder = os.path.join(tmp, "program")
        os.makedirs(folder)
        shutil.copy(introreel, folder)
        shutil.copy(autorun, folder)
        shutil.copy(tormel, os.path.join(folder, "TORMEL.OCX"))
        shutil.copy(recorder, os.path.join(folder, "Mappelon.exe"))
        shutil.copy(os.path.join(sample, "PLNX.INI"), folder)
        shutil.copy(os.path.join(sample, "Autorun.INI"), folder)

        # introreel, quiet start: no dialog; a mouse move ends the black screen, starts the atlas once
        # and the program ends about 3 s later.
        entries, starts, tail, status = run(introreel, folder, tmp, ["800 move 400 300"])
        check(status == 0, "introreel ends with 0")
        check(entries == [], "the quiet start shows no dialog")
        check(len(starts) == 1 and starts[0].startswith("argc=1|argv0=") and "Mappelon.exe|cwd=" + tmp in starts[0],
              "the atlas starts once, without arguments, in the inherited folder: %s" % starts)
        check(tail is not None and 2.7 <= tail <= 8.0, "the end comes about 3 s after the start (%.2f s)" % (tail or -1))
        ini = open(os.path.join(folder, "PLNX.INI")).read()
        check("Status=Registered" in ini, "the control file registered")

        # introreel, first start on a small screen without the CD: the prerequisite dialog takes
        # Continue, one display warning, and the CD prompt ends at the repeat limit with Cancel.
        with open(os.path.join(folder, "PLNX.INI"), "w") as f:
            f.write("[PATH]\nCDPATH=%s/nocd/\n" % tmp)
        entries, starts, tail, status = run(introreel, folder, tmp, ["800 move 400 300", "900 move 410 300"],
                                            screen="800x599x16")
        prompt = {"program": "introreel", "kind": "information", "caption": "Information",
                  "text": "Please insert \"Mappelon\" CD ROM in the CD drive.", "answer": "OK"}
        expected = [
            {"program": "introreel", "kind": "dialog", "caption": "Installation DirectX, IE5?",
             "text": "Mappelon requires Internet Explorer 4 or above.\nIf this component is not present on your PC "
                     "(very unlikely), please visit https://www.example.com/browser/, where you may download this "
                     "product. \nPlease see 'readme' file on the CD for more details.",
             "answer": "Continue"},
            {"program": "introreel", "kind": "warning", "caption": "Warning",
             "text": "Please ensure Display Properties are set to High Colour (16 bit) with a screen area of 800 by "
                     "600 or larger", "answer": "OK"},
        ] + [prompt] * 19 + [dict(prompt, answer="Cancel")]
        check(entries == expected, "dialog lines: %s" % json.dumps(entries[:3]))
        check(len(starts) == 1, "two moves start the atlas once")
        ini = open(os.path.join(folder, "PLNX.INI")).read()
        check("IE5=0" in ini and "DIRECTX6=0" in ini, "the unchecked box is written")

        # autorun without the product and without the setup program: the warning, no start.
        os.remove(os.path.join(folder, "Mappelon.exe"))
        entries, starts, tail, status = run(autorun, folder, tmp, [])
        check(status == 0, "autorun ends with 0")
        check(entries == [{"program": "autorun", "kind": "warning", "caption": "Warning",
                           "text": "Cannot find file D:\\SETUP.EXE", "answer": "OK"}], "the warning: %s" % entries)
        check(starts == [], "nothing starts")

        # autorun with the setup program: started once, no warning.
        shutil.copy(recorder, os.path.join(folder, "SETUP.EXE"))
        entries, starts, tail, status = run(autorun, folder, tmp, [])
        check(entries == [] and len(starts) == 1 and "SETUP.EXE|" in starts[0], "the setup starts: %s" % starts)
        check(tail is not None and 2.7 <= tail <= 8.0, "autorun ends about 3 s after the start (%.2f s)" % (tail or -1))


if __name__ == "__main__":
    main()
