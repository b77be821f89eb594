#!/usr/bin/env python3
"""Runs zqt in a real terminal (a detached tmux pane of 80x25), types at it
with send-keys and reads the screen with capture-pane.

Usage: terminal_test.py ZQT-BINARY
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import needed_tools

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
HEADER_END = "Compiling - Second Pass"


class Pane:
    """One tmux server with one 80x25 pane, on a socket in a directory of its
    own that close() removes with the server."""

    def __init__(self, workdir):
        self.socket_dir = tempfile.mkdtemp(prefix="zqt-tmux-socket-")
        self.socket = os.path.join(self.socket_dir, "socket")
        self.workdir = workdir
        self.env = dict(os.environ)
        self.env.setdefault("TERM", "xterm-256color")
        self.env.pop("TMUX", None)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True, timeout=10, env=self.env, check=True).stdout

    def start(self, command):
        self.tmux("new-session", "-d", "-s", "zqt", "-x", "80", "-y", "25", "-c", self.workdir, command)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "zqt", *keys)

    def text(self, text):
        self.tmux("send-keys", "-t", "zqt", "-l", text)

    def rows(self):
        """The 25 screen rows, row 1 first."""
        lines = self.tmux("capture-pane", "-p", "-t", "zqt").split("\n")
        return (lines + [""] * 25)[:25]

    def tty(self):
        return self.tmux("display-message", "-p", "-t", "zqt", "#{pane_tty}").strip()

    def close(self):
        try:
            subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True, timeout=10)
        finally:
            shutil.rmtree(self.socket_dir, True)


def wait_for(condition, what, limit=10.0):
    """Polls until condition() is true; fails the test after `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def stty_flags(text):
    return set(text.replace(";", " ").split())


class PaneTestCase(unittest.TestCase):
    """A temporary directory and a pane; the helpers the terminal tests share."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zqt-tmux-")
        self.pane = Pane(self.dir)
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.addCleanup(self.pane.close)

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data.encode("latin-1"))

    def read(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path) as f:
            text = f.read()
        return text if text.endswith("\n") else None

    def screen_has(self, text):
        return any(text in row for row in self.pane.rows())

    def run_script(self, script, after="", trap=False, ready=None):
        """Starts zqt on the script in a shell that runs `after` once it ends,
        and waits until `ready()` (by default: start-up is shown)."""
        self.write("T.ZQT", script)
        command = "%s%s T.ZQT; %s sleep 60" % ("trap true INT; " if trap else "", shlex.quote(BINARY), after)
        self.pane.start("sh -c %s" % shlex.quote(command))
        wait_for(ready or (lambda: self.screen_has(HEADER_END)), "start-up")

    def row_after_header(self):
        rows = self.pane.rows()
        for i, row in enumerate(rows):
            if row.startswith(HEADER_END):
                return rows[i + 1].rstrip()
        return None

    def wait_row(self, text):
        wait_for(lambda: self.row_after_header() == text, repr(text) + ", screen shows " + repr(self.row_after_header()))


class TerminalTest(PaneTestCase):
    def test_accept_echoes_erases_and_takes_function_keys(self):
        self.run_script('A\r\nP"|"\r\nP$0\r\nP"|"\r\nA\r\nP"|"\r\nP$0\r\nP"|"\r\nE\r\n')
        self.pane.text("ab")
        self.wait_row("ab")  # each key is shown at once
        self.pane.keys("BSpace")
        self.wait_row("a")
        self.pane.keys("Up", "Home", "IC", "PageDown")
        self.pane.text("cd")
        self.wait_row("acd")  # the arrow and Home changed nothing
        self.pane.keys("Enter")
        self.wait_row("acd|acd|")
        self.pane.text("x")
        self.pane.keys("F1")
        self.wait_row("acd|acd|x|acdxF1|")  # F1 ended the input, its text not shown

    def test_numeric_accept_and_f10(self):
        self.run_script('N\r\nP"|"\r\nP$0\r\nP"|"\r\nE\r\n')
        self.pane.text("1x2")
        self.wait_row("12")
        self.pane.keys("F10")
        self.wait_row("12|12F0|")

    def test_single_step_display_layout_and_enter_wait(self):
        self.run_script('I"HELLO"\r\n:STEP+\r\nZ step me\r\nP"done"\r\nE\r\n',
                        ready=lambda: self.pane.rows()[23].startswith("Z step me"))
        rows = self.pane.rows()
        self.assertEqual(rows[0][21:].rstrip(), '"HELLO"')
        for n in range(1, 10):
            self.assertEqual(rows[n][21:].rstrip(), '""', "row %d" % (n + 1))
        for n in range(10, 20):
            self.assertEqual(rows[n][21:].rstrip(), "0", "row %d" % (n + 1))
        # Other keys do not release the display; Enter does.
        self.pane.text("x")
        self.pane.keys("F3", "Left")
        time.sleep(0.3)
        self.assertTrue(self.pane.rows()[23].startswith("Z step me"))
        self.pane.keys("Enter")
        wait_for(lambda: self.pane.rows()[23].startswith('P"done"'), "the next stepped line")
        self.assertEqual(self.pane.rows()[0][21:].rstrip(), '"HELLO"')
        self.pane.keys("Enter")
        wait_for(lambda: self.screen_has("done"), "the print after the stepped lines")

    def test_terminal_raw_while_running_and_restored_after(self):
        self.run_script("A\r\nE\r\n", after="stty -a > stty.txt;")
        during = subprocess.run(["stty", "-a", "-F", self.pane.tty()], capture_output=True, text=True,
                                timeout=10).stdout
        self.assertIn("-icanon", stty_flags(during))
        self.assertIn("-echo", stty_flags(during))
        self.pane.text("x")
        self.pane.keys("Enter")
        after = stty_flags(wait_for(lambda: self.read("stty.txt"), "stty output"))
        self.assertIn("icanon", after)
        self.assertIn("echo", after)
        self.assertIn("icrnl", after)

    def test_ctrl_c_stops_the_run_and_restores_the_terminal(self):
        # The shell catches SIGINT (so it lives on to report) without ignoring it for zqt.
        self.run_script("A\r\nE\r\n", after="echo $? > rc.txt; stty -a > stty.txt;", trap=True)
        self.pane.text("ab")
        self.wait_row("ab")
        self.pane.keys("C-c")
        after = stty_flags(wait_for(lambda: self.read("stty.txt"), "stty output"))
        self.assertEqual(self.read("rc.txt").strip(), "130")
        self.assertIn("icanon", after)
        self.assertIn("echo", after)

    def test_ctrl_z_gives_the_shell_its_mode_until_fg(self):
        if shutil.which("bash") is None:
            self.skipTest("needs bash for job control")
        self.write("T.ZQT", 'A\r\nP"|"\r\nP$0\r\nP"|"\r\nE\r\n')
        self.pane.start("bash --norc --noprofile -i")
        wait_for(lambda: self.screen_has("$") or self.screen_has("#"), "the shell prompt")
        self.pane.text("%s T.ZQT" % shlex.quote(BINARY))
        self.pane.keys("Enter")
        wait_for(lambda: self.screen_has(HEADER_END), "start-up")
        self.pane.text("a")
        self.wait_row("a")
        self.pane.keys("C-z")
        wait_for(lambda: self.screen_has("Stopped"), "the job to stop")
        self.pane.text("stty -a > stty.txt; fg")
        self.pane.keys("Enter")
        stopped = stty_flags(wait_for(lambda: self.read("stty.txt"), "stty output"))
        self.assertIn("icanon", stopped)
        self.assertIn("echo", stopped)
        wait_for(lambda: "-icanon" in stty_flags(subprocess.run(
            ["stty", "-a", "-F", self.pane.tty()], capture_output=True, text=True, timeout=10).stdout),
            "raw mode after fg")
        self.pane.text("b")
        self.pane.keys("Enter")
        wait_for(lambda: self.screen_has("|ab|"), "the run to go on after fg")


if __name__ == "__main__":
    if not BINARY:
        print("usage: terminal_test.py ZQT-BINARY")
        sys.exit(1)
    needed_tools.require("tmux")
    unittest.main(argv=[sys.argv[0], "-v"])
