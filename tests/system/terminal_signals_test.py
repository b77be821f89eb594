#!/usr/bin/env python3
"""Every way a run on a terminal can end by a signal leaves the terminal in
the mode it had: stops asked for by SIGTERM and SIGHUP, a reader of standard
output that goes away (SIGPIPE), a file size limit (SIGXFSZ), and the fatal
signals SIGABRT and SIGSEGV. Each run is checked with `stty -a` afterwards.

Usage: terminal_signals_test.py ZQT-BINARY
"""
import os
import shlex
import signal
import subprocess
import sys
import unittest

import needed_tools

from terminal_test import BINARY, Pane, PaneTestCase, stty_flags, wait_for


class TerminalSignals(PaneTestCase):
    def start(self, script, inner, after="echo $? > rc.txt; stty -a > stty.txt;"):
        """Runs `inner` (a shell command line that starts zqt on T.ZQT), then
        `after`, in a new pane's shell."""
        for name in ("pid.txt", "rc.txt", "stty.txt"):
            if os.path.exists(os.path.join(self.dir, name)):
                os.unlink(os.path.join(self.dir, name))
        self.write("T.ZQT", script)
        self.pane = Pane(self.dir)
        self.addCleanup(self.pane.close)
        self.pane.start("bash -c %s" % shlex.quote("%s; %s sleep 60" % (inner, after)))

    def restored(self):
        after = stty_flags(wait_for(lambda: self.read("stty.txt"), "stty output", limit=30))
        for flag in ("icanon", "echo", "icrnl"):
            self.assertIn(flag, after)
        return self.read("rc.txt").strip()

    def zqt_pid(self):
        return int(wait_for(lambda: self.read("pid.txt"), "the pid").strip())

    def exec_zqt(self):
        """Starts zqt on T.ZQT with its pid in pid.txt."""
        return "bash -c 'echo $$ > pid.txt; exec \"$0\" T.ZQT' %s" % shlex.quote(BINARY)

    def test_stop_signals_while_a_key_is_awaited(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                self.start('P"waiting"\r\nA\r\nE\r\n', self.exec_zqt())
                wait_for(lambda: self.screen_has("waiting"), "the key wait")
                os.kill(self.zqt_pid(), sig)
                self.assertEqual(self.restored(), str(128 + sig))

    def test_fatal_signals_restore_the_terminal_first(self):
        # The sanitizer runtime's own SIGSEGV handler, which ours passes the
        # signal on to, reports it and exits with 1.
        sanitized = b"asan" in subprocess.run(["ldd", BINARY], capture_output=True).stdout.lower()
        for sig in (signal.SIGABRT, signal.SIGSEGV):
            with self.subTest(signal=sig.name):
                self.start('P"waiting"\r\nA\r\nE\r\n', self.exec_zqt())
                wait_for(lambda: self.screen_has("waiting"), "the key wait")
                os.kill(self.zqt_pid(), sig)
                expected = "1" if sanitized and sig == signal.SIGSEGV else str(128 + sig)
                self.assertEqual(self.restored(), expected)

    def test_a_reader_that_goes_away_ends_the_run_with_the_terminal_restored(self):
        self.start('.L1\r\nP"0123456789"\r\nG.L1\r\n', "%s T.ZQT | head -c 100 > head.txt" % shlex.quote(BINARY),
                   after="echo ${PIPESTATUS[0]} > rc.txt; stty -a > stty.txt;")
        self.assertEqual(self.restored(), str(128 + signal.SIGPIPE))

    def test_a_file_size_limit_fails_the_write_and_restores_the_terminal(self):
        self.write("{ZQT-A}.ZQB", "")
        self.start('OA(10,4096)\r\nI"ABC"\r\nRA\r\nRA\r\nE\r\n',
                   "ulimit -f 4; %s T.ZQT 2> err.txt" % shlex.quote(BINARY))
        wait_for(lambda: self.screen_has("File Write Error RA"), "the write error")
        self.pane.text("x")  # the abort path's key
        self.assertEqual(self.restored(), "5")
        with open(os.path.join(self.dir, "err.txt")) as f:
            # The notice, then (on a file, not the screen) the line's diagnostic.
            self.assertEqual(f.read(), "zqt: {ZQT-A}.ZQB: record 1 not written: File too large\n"
                                       "T.ZQT:4: error: File Write Error RA - aborting\n")


if __name__ == "__main__":
    if not BINARY:
        print("usage: terminal_signals_test.py ZQT-BINARY")
        sys.exit(1)
    needed_tools.require("tmux")
    unittest.main(argv=[sys.argv[0], "-v"])
