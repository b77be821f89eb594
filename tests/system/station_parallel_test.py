#!/usr/bin/env python3
"""The recipe of docs/serial.md ("Many devices at once"), run as it is written
with GNU parallel against 16 simulated modems: every device gets online, each
directory holds its DIAL.LOG (read back with --export-records) and a JSON
Lines transcript whose last object gives exit status 0, and the summary names
all 16. The time the recipe took is printed (docs/performance.md has it).

Usage: station_parallel_test.py ZQT-BINARY
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import needed_tools

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DEVICES = 16


def recipe(name):
    with open(os.path.join(SOURCE, "docs", "serial.md")) as f:
        found = re.search(r"<!-- recipe: %s -->\n```sh\n(.*?)```" % name, f.read(), re.S)
    if found is None:
        raise AssertionError("docs/serial.md has no recipe '%s'" % name)
    return found.group(1)


class ParallelRecipe(unittest.TestCase):
    def test_sixteen_simulated_modems_at_once(self):
        with tempfile.TemporaryDirectory() as station:
            bin_dir = os.path.join(station, "bin")
            os.makedirs(bin_dir)
            os.symlink(BINARY, os.path.join(bin_dir, "zqt"))
            os.symlink(os.path.abspath(os.path.join(SOURCE, "examples")), os.path.join(station, "examples"))
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], HOME=station)
            env.pop("ZQT_COM2", None)
            commands = recipe("simulated") + recipe("parallel")
            began = time.monotonic()
            proc = subprocess.Popen(["bash", "-e", "-c", commands], cwd=station, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                output, _ = proc.communicate(timeout=100)
            finally:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            took = time.monotonic() - began
            output = output.decode(errors="replace")
            self.assertEqual(proc.returncode, 0, output)
            names = ["%02d" % n for n in range(1, DEVICES + 1)]
            self.assertEqual(sorted(os.listdir(os.path.join(station, "runs"))), names + ["jobs.tsv"])
            for name in names:
                run = os.path.join(station, "runs", name)
                with open(os.path.join(run, "screen.txt"), "rb") as f:
                    self.assertIn(b"Online with unit U12345\r\n", f.read(), name)
                exported = subprocess.run([BINARY, "-C", run, "--export-records", "DIAL.LOG:40"],
                                          capture_output=True, timeout=30)
                self.assertEqual(exported.stdout, b"record,text\n0,CONNECT\n1,U12345\n", name)
                with open(os.path.join(run, "run.jsonl")) as f:
                    events = [json.loads(line) for line in f]
                self.assertEqual(events[0]["kind"], "start", name)
                self.assertEqual(events[-1]["kind"], "end", name)
                self.assertEqual((events[-1]["outcome"], events[-1]["status"]), ("end", 0), name)
                sent = [e["bytes"] for e in events if e["kind"] == "tx"]
                self.assertEqual(sent, ["ATDT5551234\r"], name)
                self.assertIn(name + " 0 end", output)
            self.assertIn("0 of 16 devices failed", output)
            print("%d simulated devices through the recipe in %.1f s" % (DEVICES, took))


if __name__ == "__main__":
    needed_tools.require("parallel")
    unittest.main(argv=sys.argv[:1])
