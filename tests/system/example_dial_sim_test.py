#!/usr/bin/env python3
"""examples/dial.zqt against the simulated modem examples/modem.sim, as the
README's first walk runs it: the script comes online with unit U12345 and
logs both answers.

Usage: example_dial_sim_test.py ZQT-BINARY
"""
import os
import shutil
import subprocess
import sys
import tempfile

BINARY = os.path.abspath(sys.argv[1])
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def main():
    with tempfile.TemporaryDirectory() as run_dir:
        for name in ("dial.zqt", "DIAL.CMD", "modem.sim"):
            shutil.copy(os.path.join(EXAMPLES, name), run_dir)
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        proc = subprocess.run([BINARY, "--port", "COM2=sim:modem.sim", "dial.zqt"], cwd=run_dir, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        expected = (b"dial.zqt\r\nCompiling - First Pass \r\n6 line lables\r\nCompiling - Second Pass \r\n"
                    b"Dialling, try 1\r\nOnline with unit U12345\r\n")
        failures = []
        if proc.stdout != expected:
            failures.append("stdout %r, expected %r" % (proc.stdout, expected))
        if proc.returncode != 0 or proc.stderr:
            failures.append("exit %d, stderr %r" % (proc.returncode, proc.stderr))
        with open(os.path.join(run_dir, "DIAL.LOG"), "rb") as f:
            log = f.read()
        record = lambda text: text + b"\0" * (40 - len(text))
        if log[:80] != record(b"CONNECT") + record(b"U12345"):
            failures.append("DIAL.LOG starts %r" % log[:80])
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
