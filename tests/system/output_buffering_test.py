#!/usr/bin/env python3
"""Screen output into a pipe goes out in full buffers, and always before
anything that waits: what a script printed (the start-up lines too) is there
to read while the wait command, a receive or a key wait holds the run, and
nothing is lost at the end.

Usage: output_buffering_test.py ZQT-BINARY
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""


def start(test, script, options=(), stdin=subprocess.DEVNULL):
    folder = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, folder, True)
    path = os.path.join(folder, "T.ZQT")
    with open(path, "wb") as f:
        f.write(script)
    with open(os.path.join(folder, "quiet.sim"), "w") as f:
        f.write('on "never" send "x"\n')
    return subprocess.Popen([BINARY] + list(options) + [path], stdin=stdin, stdout=subprocess.PIPE, cwd=folder)


def read_until(proc, wanted, seconds):
    """Reads stdout until `wanted` shows up or `seconds` pass; returns what came."""
    got = b""
    end = time.monotonic() + seconds
    while wanted not in got and time.monotonic() < end:
        ready, _, _ = select.select([proc.stdout], [], [], 0.2)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                break
            got += chunk
    return got


class OutputBuffering(unittest.TestCase):
    def test_printed_text_is_there_while_the_wait_command_holds_the_run(self):
        proc = start(self, b'P"BEFORE"\r\nW20\r\nP"AFTER"\r\nE\r\n')
        try:
            got = read_until(proc, b"BEFORE", 15)
            self.assertIn(b"BEFORE", got)
            self.assertIsNone(proc.poll(), "the run is still waiting")
            self.assertNotIn(b"AFTER", got)
        finally:
            proc.kill()
            proc.wait()

    # The first command waits: the start-up lines are there all the same.
    def test_the_start_up_lines_are_there_while_the_first_command_waits(self):
        cases = {
            "a receive on a sim: port": ([], b"V2\r\nE\r\n"),
            "a receive with the keyboard": ([], b"V2K\r\nE\r\n"),
            "an accept": ([], b"A$1\r\nE\r\n"),
        }
        for name, (options, script) in cases.items():
            with self.subTest(name):
                keys_r, keys_w = os.pipe()  # keyboard input that stays open and empty
                self.addCleanup(os.close, keys_w)
                proc = start(self, script, ["--port", "COM2=sim:quiet.sim"] + options, stdin=keys_r)
                os.close(keys_r)
                try:
                    got = read_until(proc, b"Second Pass \r\n", 10)
                    self.assertTrue(got.endswith(b"Compiling - Second Pass \r\n"), got)
                    self.assertIsNone(proc.poll(), "the run is still waiting")
                finally:
                    proc.kill()
                    proc.wait()

    def test_a_long_output_arrives_whole(self):
        lines = b"".join(b'P"LINE %d\\R\\N"\r\n' % i for i in range(3000))
        proc = start(self, lines + b"E\r\n")
        out, _ = proc.communicate(timeout=60)
        self.assertEqual(out.count(b"LINE "), 3000)
        self.assertTrue(out.endswith(b"LINE 2999\r\n"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
