#!/usr/bin/env python3
"""Runs zqt as an adversary would: odd things where record files should be,
file size limits, closed descriptors, signals, a reader that goes away,
scripts from pipes, too little memory. Every run is bounded by a time-out.

Usage: robustness_test.py ZQT-BINARY
"""
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
HEADER = b"T.ZQT\r\nCompiling - First Pass \r\n0 line lables\r\nCompiling - Second Pass \r\n"
LIMIT = 30  # seconds any run may take: a hang fails the test


def notices(stderr):
    """Standard error without the SCRIPT:LINE diagnostics that follow a script error."""
    return "".join(line for line in stderr.decode().splitlines(keepends=True)
                   if not re.match(r"T\.ZQT:[0-9]+: (error|note|warning): ", line))


def file_size_limit(size):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


class Robustness(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zqt-robust-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_zqt(self, script, args=(), stdin=b"x", **kwargs):
        self.write("T.ZQT", script)
        return subprocess.run([BINARY, "T.ZQT"] + list(args), input=stdin, capture_output=True,
                              cwd=self.dir, timeout=LIMIT, **kwargs)

    def test_what_stands_where_a_record_file_should_be_gives_file_create_error(self):
        os.symlink("missing", self.path("{ZQT-A}.ZQB"))
        os.mkdir(self.path("DIR"))
        os.mkfifo(self.path("FIFO"))
        cases = [
            (b"OA(1,1)", "{ZQT-A}.ZQB", "symbolic link to a file that does not exist"),
            (b'OB"DIR"(1,1)', "DIR", "Is a directory"),
            (b'OB"FIFO"(1,1)', "FIFO", "not a regular file"),
            (b'OB"/dev/full"(1,1)', "/dev/full", "not a regular file"),
        ]
        for line, name, reason in cases:
            with self.subTest(name=name):
                proc = self.run_zqt(line + b'\r\nP"after"\r\nE\r\n')
                self.assertEqual(proc.stdout, HEADER + b"File Create Error " + line + b"\r\n - aborting")
                self.assertEqual(notices(proc.stderr), "zqt: %s: cannot open: %s\n" % (name, reason))
                self.assertEqual(proc.returncode, 1)
        self.assertFalse(os.path.exists(self.path("missing")))

    def test_a_size_the_file_system_cannot_hold_fails_at_once_and_leaves_no_file(self):
        started = time.monotonic()
        proc = self.run_zqt(b"OA(2000000000,2000000000)\r\nE\r\n")
        self.assertEqual(proc.stdout, HEADER + b"File Create Error OA(2000000000,2000000000)\r\n - aborting")
        self.assertRegex(notices(proc.stderr), r"^zqt: \{ZQT-A\}\.ZQB: cannot create: (No space left on device|File too large)\n$")
        self.assertFalse(os.path.exists(self.path("{ZQT-A}.ZQB")))
        self.assertLess(time.monotonic() - started, LIMIT / 2)

    def test_writes_beyond_the_file_size_limit_end_the_run_and_say_why(self):
        # SIGXFSZ does not kill the run: the write fails with EFBIG and is reported.
        cases = [
            (b'OA(10,1000)\r\nI"ABC"\r\nDA(8)=$0\r\n', b'DA(8)=$0', "record 8 not written"),
            (b"OA(10,1000)\r\nHA=0\r\n", b"HA=0", "records 0 to 9 not cleared"),  # the clear that used to spin
            (b'OA(10,4096)\r\nI"ABC"\r\nRA\r\nRA\r\n', b"RA", "record 1 not written"),
        ]
        for script, failed, records in cases:
            with self.subTest(line=failed):
                self.write("{ZQT-A}.ZQB", b"")
                proc = self.run_zqt(script + b'P"after"\r\nE\r\n', preexec_fn=file_size_limit(4096))
                self.assertEqual(proc.stdout, HEADER + b"File Write Error " + failed + b"\r\n - aborting")
                self.assertEqual(notices(proc.stderr), "zqt: {ZQT-A}.ZQB: %s: File too large\n" % records)
                self.assertIn(b": error: File Write Error " + failed + b" - aborting\n", proc.stderr)
                self.assertEqual(proc.returncode, 5)
        # A new file that would pass the limit is not created at all.
        os.unlink(self.path("{ZQT-A}.ZQB"))
        proc = self.run_zqt(b"OA(10,1000)\r\nE\r\n", preexec_fn=file_size_limit(4096))
        self.assertEqual(notices(proc.stderr), "zqt: {ZQT-A}.ZQB: cannot create: File too large\n")
        self.assertFalse(os.path.exists(self.path("{ZQT-A}.ZQB")))

    def test_closed_standard_descriptors_never_receive_record_data(self):
        script = b'OA(2,4)\r\nI"XY"\r\nRA\r\nP"SCREEN"\r\nOB"/no/such/dir/F"(1,1)\r\nE\r\n'
        self.write("T.ZQT", script)
        for closing in (">&-", "2>&-", "<&- >&- 2>&-"):
            with self.subTest(closing=closing):
                if os.path.exists(self.path("{ZQT-A}.ZQB")):
                    os.unlink(self.path("{ZQT-A}.ZQB"))
                subprocess.run(["sh", "-c", 'exec "$0" T.ZQT ' + closing, BINARY], cwd=self.dir,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=LIMIT)
                self.assertEqual(self.read("{ZQT-A}.ZQB"), b"XY\0\0\0\0\0\0")

    def test_a_stop_signal_ends_a_wait_flushes_and_ends_by_the_signal(self):
        self.write("T.ZQT", b'P"before"\r\nW60\r\nP"after"\r\nE\r\n')
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                proc = subprocess.Popen([BINARY, "T.ZQT"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
                time.sleep(0.5)  # well into the wait, or before it: either way the run stops
                started = time.monotonic()
                proc.send_signal(sig)
                out, err = proc.communicate(timeout=LIMIT)
                self.assertLess(time.monotonic() - started, 10, "the wait did not end early")
                self.assertEqual(proc.returncode, -sig)
                self.assertIn(out, (HEADER + b"before", b""))  # what was printed is flushed
                self.assertEqual(err, b"")

    def test_a_stop_signal_while_the_script_runs_loses_no_buffered_output(self):
        # 6,000 bytes: less than one full buffer, so none of it is out before the
        # stop. The record file the script creates after printing says when to
        # send the signal; the loop after it never waits and never flushes.
        lines = b"".join(b'P"LINE %03d %s\\R\\N"\r\n' % (i, b"x" * 49) for i in range(100))
        printed = b"".join(b"LINE %03d %s\r\n" % (i, b"x" * 49) for i in range(100))
        self.write("T.ZQT", lines + b'OA"READY.DAT"(1,1)\r\n.L\r\nG.L\r\n')
        header = HEADER.replace(b"0 line lables", b"1 line lables")
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                if os.path.exists(self.path("READY.DAT")):
                    os.unlink(self.path("READY.DAT"))
                proc = subprocess.Popen([BINARY, "T.ZQT"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
                try:
                    deadline = time.monotonic() + LIMIT
                    while not os.path.exists(self.path("READY.DAT")) and time.monotonic() < deadline:
                        time.sleep(0.05)
                    self.assertTrue(os.path.exists(self.path("READY.DAT")), "the script never got to its loop")
                    proc.send_signal(sig)
                    out, err = proc.communicate(timeout=LIMIT)
                finally:
                    proc.kill()
                    proc.wait()
                self.assertEqual(proc.returncode, -sig)  # 128 + the signal in a shell
                self.assertEqual(out, header + printed)
                self.assertEqual(err, b"")

    def test_a_reader_that_goes_away_ends_the_run_quietly(self):
        self.write("T.ZQT", b'.L1\r\nP"0123456789"\r\nG.L1\r\n')
        proc = subprocess.Popen([BINARY, "T.ZQT"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(len(proc.stdout.read(100)), 100)
        proc.stdout.close()
        err = proc.stderr.read()
        proc.stderr.close()
        self.assertEqual(proc.wait(timeout=LIMIT), 128 + signal.SIGPIPE)
        self.assertEqual(err, b"")

    def test_scripts_from_pipes_are_read_to_their_end(self):
        script = b"Z" + b"x" * 100000 + b"\r\n.L1\r\nVK\r\nP$0\r\nE\r\n"
        script_r, script_w = os.pipe()
        keys_r, keys_w = os.pipe()
        proc = subprocess.Popen([BINARY, "/dev/fd/%d" % script_r, "-", "/dev/fd/%d" % keys_r], cwd=self.dir,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                pass_fds=(script_r, keys_r))
        os.close(script_r)
        os.close(keys_r)
        with os.fdopen(keys_w, "wb") as keys:
            keys.write(b"PIPED\r")
        with os.fdopen(script_w, "wb") as writer:
            writer.write(script)
        out, err = proc.communicate(timeout=LIMIT)
        self.assertEqual(out, b"/dev/fd/%d\r\nCompiling - First Pass \r\n1 line lables\r\nCompiling - Second Pass \r\n"
                              b"Loading script /dev/fd/%d\r\nPIPEDPIPED" % (script_r, keys_r))
        self.assertEqual(err, b"")

    def test_too_little_memory_for_the_script_is_a_script_that_cannot_be_loaded(self):
        if b"asan" in subprocess.run(["ldd", BINARY], capture_output=True).stdout.lower():
            self.skipTest("the sanitizer runtime needs more address space than the limit leaves")
        with open(self.path("T.ZQT"), "wb") as f:
            f.truncate(1 << 30)  # a sparse gigabyte of script
        limit = 256 << 20
        proc = subprocess.run([BINARY, "T.ZQT"], cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=LIMIT,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        self.assertEqual(proc.stdout, b"T.ZQT\r\n")
        self.assertEqual(proc.stderr, b"zqt: T.ZQT: not enough memory to load the script\n")
        self.assertEqual(proc.returncode, 2)


if __name__ == "__main__":
    if not BINARY:
        print("usage: robustness_test.py ZQT-BINARY")
        sys.exit(1)
    unittest.main(argv=[sys.argv[0], "-v"])
