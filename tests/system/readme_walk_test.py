#!/usr/bin/env python3
"""Runs the README's walks as they are written: the first command's run of
examples/dial.zqt against the simulated modem, and the pseudo-terminal walk
with socat and examples/modem.py. Each runs in a stand-in checkout (build/zqt
and examples/ linked) and must print "Online with unit U12345" and leave no
file in the checkout.

Usage: readme_walk_test.py ZQT-BINARY
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

import needed_tools

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def readme_block(name):
    with open(os.path.join(SOURCE, "README.md")) as f:
        text = f.read()
    found = re.search(r"<!-- walk: %s -->\n```sh\n(.*?)```" % name, text, re.S)
    if found is None:
        raise AssertionError("README.md has no walk '%s'" % name)
    return found.group(1)


def run_in_checkout(commands):
    """Runs bash commands in a stand-in checkout; returns (output, files left there).
    The scratch directories the walk makes (mktemp -d) are made in a temporary
    directory of the test's own, which goes with the checkout."""
    with tempfile.TemporaryDirectory() as checkout, tempfile.TemporaryDirectory() as scratch:
        os.makedirs(os.path.join(checkout, "build"))
        os.symlink(BINARY, os.path.join(checkout, "build", "zqt"))
        examples = os.path.join(checkout, "examples")
        os.makedirs(examples)
        for name in os.listdir(os.path.join(SOURCE, "examples")):
            os.symlink(os.path.abspath(os.path.join(SOURCE, "examples", name)), os.path.join(examples, name))
        before = sorted(os.listdir(examples))
        proc = subprocess.Popen(["bash", "-c", commands], cwd=checkout, env=dict(os.environ, TMPDIR=scratch),
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            output, _ = proc.communicate(timeout=90)
        finally:
            try:
                os.killpg(proc.pid, signal.SIGKILL)  # whatever the walk left running
            except ProcessLookupError:
                pass
        left = sorted(set(os.listdir(checkout)) - {"build", "examples"}) + \
            sorted(set(os.listdir(examples)) - set(before))
        return output.decode(errors="replace"), left


class ReadmeWalk(unittest.TestCase):
    def test_first_command_runs_the_example_in_a_scratch_directory(self):
        block = readme_block("first").replace("\\\n", "")
        build, run = block.split("cmake --build build && ", 1)
        self.assertIn("-DBUILD_TESTING=OFF", build)
        output, left = run_in_checkout(run)
        self.assertIn("Online with unit U12345\r\n", output)
        self.assertEqual(left, [])

    def test_pseudo_terminal_walk_with_the_modem_script(self):
        output, left = run_in_checkout(readme_block("socat"))
        self.assertIn("Online with unit U12345\r\n", output)
        self.assertIn("modem: got ATDT5551234", output)
        self.assertEqual(left, [])


if __name__ == "__main__":
    needed_tools.require("socat")
    unittest.main(argv=sys.argv[:1])
