#!/usr/bin/env python3
"""What zqt writes outside the port, tried as an adversary would: a --log
that names a file of the run or a file that is no transcript, planted links
and files in a shared sticky directory, outputs that cannot be written or
that take bytes only now and then, inputs that never end.

Usage: outputs_test.py ZQT-BINARY
"""
import fcntl
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
LIMIT = 60  # seconds any run may take: a hang fails the test
SCRIPT = b'P"HELLO\\R\\N"\r\nE\r\n'


class Outputs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zqt-outputs-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def zqt(self, args, **kwargs):
        if "input" not in kwargs:
            kwargs.setdefault("stdin", subprocess.DEVNULL)
        kwargs.setdefault("capture_output", True)
        return subprocess.run([BINARY] + args, cwd=self.dir, timeout=LIMIT, **kwargs)

    def test_the_log_never_replaces_the_script_the_keystrokes_or_another_file(self):
        self.write("T.ZQT", SCRIPT)
        self.write("KEYS", b"ANSWER\r")
        self.write("NOTES", b"my notes\n")
        self.write("RULES", b'on "AT" send "OK\\r"\n')
        cases = [
            (["--log", "T.ZQT"], "T.ZQT"),  # the log's name forgotten
            (["--log", "T.ZQT", "T.ZQT"], "T.ZQT"),
            (["--log", "./T.ZQT", "T.ZQT"], "T.ZQT"),
            (["--log-append", "T.ZQT", "T.ZQT"], "T.ZQT"),
            (["--log", "KEYS", "T.ZQT", "-", "KEYS"], "KEYS"),
            (["--log", "NOTES", "T.ZQT"], "NOTES"),
            (["--log", "RULES", "--port", "COM2=sim:RULES", "T.ZQT"], "RULES"),
            (["--check", "--log", "T.ZQT"], "T.ZQT"),
        ]
        for args, kept in cases:
            with self.subTest(args=args):
                before = self.read(kept)
                self.zqt(args)
                self.assertEqual(self.read(kept), before)

    def test_a_transcript_is_replaced_or_appended_to(self):
        self.write("T.ZQT", SCRIPT)
        self.assertEqual(self.zqt(["--log", "RUN.LOG", "T.ZQT"]).returncode, 0)
        self.assertEqual(self.zqt(["--log-append", "RUN.LOG", "T.ZQT"]).returncode, 0)
        self.assertEqual(self.read("RUN.LOG").count(b" start zqt "), 2)
        self.assertEqual(self.zqt(["--log", "RUN.LOG", "T.ZQT"]).returncode, 0)
        self.assertEqual(self.read("RUN.LOG").count(b" start zqt "), 1)

    def test_a_record_file_is_never_the_log(self):
        self.write("T.ZQT", b'OA"RUN.LOG"(2,8)\r\nD$0 = "SECRET"\r\nRA\r\nE\r\n')
        result = self.zqt(["--log", "RUN.LOG", "T.ZQT"], input=b"x")
        self.assertIn(b"File Create Error", result.stdout)
        self.assertIn(b"RUN.LOG: cannot open: it is the transcript of this run", result.stderr)
        self.assertNotIn(b"SECRET", self.read("RUN.LOG"))

    def test_pipes_and_fifos_receive_the_transcript(self):
        self.write("T.ZQT", SCRIPT)
        read_end, write_end = os.pipe()
        result = self.zqt(["--log", "/dev/fd/%d" % write_end, "T.ZQT"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            self.assertIn(b" start zqt --log /dev/fd/%d T.ZQT; zqt " % write_end, pipe.read())
        self.assertEqual(result.returncode, 0, result.stderr)
        # A FIFO that nobody reads is told at once instead of holding the run.
        os.mkfifo(self.path("FIFO"))
        result = self.zqt(["--log", "FIFO", "T.ZQT"])
        self.assertIn(b"FIFO: cannot write the log: a FIFO that no program reads", result.stderr)

    def test_outputs_that_cannot_be_written_are_told_and_do_not_exit_0(self):
        self.write("T.ZQT", SCRIPT)
        with open("/dev/full", "wb") as full:
            result = self.zqt(["T.ZQT"], stdout=full, stderr=subprocess.PIPE, capture_output=False)
        self.assertEqual(result.returncode, 6)
        self.assertIn(b"standard output: cannot write: No space left on device", result.stderr)
        result = self.zqt(["--log", "/dev/full", "T.ZQT"])
        self.assertEqual(result.returncode, 6)
        self.assertEqual(result.stderr.count(b"/dev/full: cannot write the transcript"), 1)

    def test_a_non_blocking_pipe_receives_every_line(self):
        lines = 20000
        self.write("T.ZQT", b'D#1 = 0\r\n.L\r\nD#1 = #1 + 1\r\nP"LINE "\r\nP#1\r\nP"\\R\\N"\r\n'
                   b'G#1 < %d.L\r\nE\r\n' % lines)
        read_end, write_end = os.pipe()
        flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
        fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        got = []

        def slow_reader():
            with os.fdopen(read_end, "rb") as pipe:
                while True:
                    chunk = pipe.read1(4096)
                    if not chunk:
                        return
                    got.append(chunk)
                    time.sleep(0.0005)

        reader = threading.Thread(target=slow_reader)
        reader.start()
        result = self.zqt(["T.ZQT"], stdout=write_end, stderr=subprocess.PIPE, capture_output=False)
        os.close(write_end)
        reader.join(LIMIT)
        out = b"".join(got)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(out.count(b"LINE "), lines)
        self.assertTrue(out.endswith(b"LINE %d\r\n" % lines))

    def test_what_another_user_planted_in_a_sticky_directory_is_not_used(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to give files another owner")
        os.chmod(self.dir, 0o1777)
        self.write("T.ZQT", b'OA"PLANTED"(2,20)\r\nD$0 = "SECRET PIN 4711"\r\nRA\r\nE\r\n')
        self.write("PLANTED", b"")
        os.chown(self.path("PLANTED"), 4242, 4242)
        self.write("VICTIM", b"precious\n")
        os.symlink("VICTIM", self.path("LINK.LOG"))
        os.lchown(self.path("LINK.LOG"), 4242, 4242)
        result = self.zqt(["T.ZQT"], input=b"x")
        self.assertIn(b"File Create Error", result.stdout)
        self.assertIn(b"PLANTED: cannot open: file in a shared sticky directory", result.stderr)
        self.assertEqual(self.read("PLANTED"), b"")
        result = self.zqt(["--log", "LINK.LOG", "T.ZQT"])
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"symbolic link in a shared sticky directory", result.stderr)
        self.assertEqual(self.read("VICTIM"), b"precious\n")


if __name__ == "__main__":
    if not os.path.exists(BINARY):
        print("usage: outputs_test.py ZQT-BINARY", file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1])
