#!/usr/bin/env python3
"""The station tools of the real binary: a dial command written from one line
of CSV, the dial example's log read back as CSV and JSON Lines, input that is
refused whole, an output that cannot be written; a run with -C that finds
every relative name in its directory; --list-ports against this machine's
sysfs; a usb: port that matches nothing.

Usage: station_tools_test.py ZQT-BINARY
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
DIAL_COMMAND_CSV = b"record,text\n0,ATDT5551234\\r\n"


def zqt(*args, cwd, stdin=b"", stdout=subprocess.PIPE):
    env = dict(os.environ)
    env.pop("ZQT_COM2", None)
    return subprocess.run([BINARY] + list(args), cwd=cwd, input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          env=env, timeout=60)


class RecordTools(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_dial_command_from_csv_and_the_log_back_as_csv_and_json(self):
        made = zqt("--import-records", "DIAL.CMD:20", cwd=self.dir, stdin=DIAL_COMMAND_CSV)
        self.assertEqual((made.returncode, made.stdout, made.stderr), (0, b"", b""))
        with open(os.path.join(self.dir, "DIAL.CMD"), "rb") as made_file, \
                open(os.path.join(EXAMPLES, "DIAL.CMD"), "rb") as example:
            self.assertEqual(made_file.read(), example.read())
        for name in ("dial.zqt", "modem.sim"):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir)
        run = zqt("--port", "COM2=sim:modem.sim", "dial.zqt", cwd=self.dir)
        self.assertIn(b"Online with unit U12345", run.stdout)
        csv = zqt("--export-records", "DIAL.LOG:40", cwd=self.dir)
        self.assertEqual((csv.returncode, csv.stdout), (0, b"record,text\n0,CONNECT\n1,U12345\n"))
        lines = zqt("--export-records", "DIAL.LOG:40", "--json", cwd=self.dir)
        self.assertEqual([json.loads(line) for line in lines.stdout.splitlines()],
                         [{"record": 0, "text": "CONNECT"}, {"record": 1, "text": "U12345"}])

    def test_wrong_input_writes_nothing_and_a_lost_output_is_an_error(self):
        bad = zqt("--import-records", "NEW.DAT:4", cwd=self.dir, stdin=b"record,text\n0,TOO LONG\n1,ok\n")
        self.assertEqual(bad.returncode, 2)
        self.assertIn(b"<stdin>:2: error: the text of record 0 is 8 bytes", bad.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "NEW.DAT")))
        missing = zqt("--export-records", "NONE.DAT:4", cwd=self.dir)
        self.assertEqual(missing.returncode, 2)
        self.assertIn(b"NONE.DAT: cannot read", missing.stderr)
        with open(os.path.join(self.dir, "FULL.DAT"), "wb") as f:
            f.write(b"ABCD" * 40000)
        with open("/dev/full", "wb") as full:
            lost = zqt("--export-records", "FULL.DAT:4", cwd=self.dir, stdout=full)
        self.assertEqual(lost.returncode, 6)
        self.assertIn(b"standard output", lost.stderr)


class Directory(unittest.TestCase):
    def test_every_relative_name_is_found_in_the_directory(self):
        with tempfile.TemporaryDirectory() as here:
            run_dir = os.path.join(here, "runs", "7")
            os.makedirs(run_dir)
            for name in ("dial.zqt", "DIAL.CMD", "modem.sim"):
                shutil.copy(os.path.join(EXAMPLES, name), run_dir)
            with open(os.path.join(run_dir, "keys.txt"), "wb") as f:
                f.write(b"unused\r\n")
            proc = zqt("-C", "runs", "--directory", "7", "--status", "--log", "run.log",
                       "--port", "COM2=sim:modem.sim", "dial.zqt", "-", "keys.txt", cwd=here)
            self.assertEqual(proc.returncode, 0, proc.stderr)
            self.assertIn(b"Loading script keys.txt\r\n", proc.stdout)
            self.assertIn(b"Online with unit U12345", proc.stdout)
            self.assertEqual(sorted(os.listdir(here)), ["runs"])
            self.assertTrue(os.path.exists(os.path.join(run_dir, "DIAL.LOG")))
            with open(os.path.join(run_dir, "run.log")) as log:
                self.assertIn("keystroke script keys.txt loaded", log.read())
            gone = zqt("-C", "no-such-dir", "dial.zqt", cwd=here)
            self.assertEqual((gone.returncode, gone.stdout), (2, b""))
            self.assertIn(b"cannot change to directory no-such-dir", gone.stderr)


class JsonLinesTranscript(unittest.TestCase):
    def events(self, run_dir, *args, stdin=b""):
        proc = zqt("--status", "--log", "run.jsonl", "--log-format", "jsonl", *args, cwd=run_dir, stdin=stdin)
        with open(os.path.join(run_dir, "run.jsonl")) as f:
            return proc, [json.loads(line) for line in f]

    def test_keys_records_and_a_failing_line_end_in_one_object(self):
        with tempfile.TemporaryDirectory() as run_dir:
            with open(os.path.join(run_dir, "T.ZQT"), "wb") as f:
                f.write(b".MAIN\nOA(2,8)\nA\nRA\nG.NOWHERE\nE\n")
            proc, events = self.events(run_dir, "T.ZQT", stdin=b"h\xe9\n")
            self.assertEqual(proc.returncode, 1)
            kinds = [e["kind"] for e in events]
            self.assertEqual(kinds, ["start", "script", "key", "key", "key", "record", "key", "end"])
            self.assertEqual(events[0]["command"][-5:], ["--log", "run.jsonl", "--log-format", "jsonl", "T.ZQT"])
            self.assertEqual([e.get("key") for e in events[2:5]], ['"h"', '"\\xE9"', "Enter"])
            self.assertEqual((events[5]["file"], events[5]["record"], events[5]["text"]), ("{ZQT-A}.ZQB", 0, "h\u00e9"))
            self.assertTrue(events[6]["ended"])
            end = events[-1]
            self.assertEqual((end["outcome"], end["status"], end["line"], end["label"]), ("abort", 1, 5, ".MAIN"))
            self.assertIn(".NOWHERE", end["message"])
            for e in events:
                self.assertRegex(e["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
            self.assertEqual([e["ms"] for e in events], sorted(e["ms"] for e in events))

    def test_a_fatal_operand_error_is_the_outcome_of_the_end(self):
        with tempfile.TemporaryDirectory() as run_dir:
            with open(os.path.join(run_dir, "T.ZQT"), "wb") as f:
                f.write(b'.MAIN\nD#1 = 7\nD$1 = "R" + #1 + " "\nP"never"\nE\n')
            proc, events = self.events(run_dir, "T.ZQT")
            self.assertEqual(proc.returncode, 1)
            self.assertTrue(proc.stdout.endswith(b"\x1b[2J\x1b[3;1HCannot add alpha to numeric"), proc.stdout)
            end = events[-1]
            self.assertEqual((end["outcome"], end["message"], end["line"], end["label"], end["status"]),
                             ("fatal error", "Cannot add alpha to numeric", 3, ".MAIN", 1))

    def test_a_run_that_cannot_start_says_so_last(self):
        with tempfile.TemporaryDirectory() as run_dir:
            proc, events = self.events(run_dir, "NOPE.ZQT")
            self.assertEqual(proc.returncode, 2)
            self.assertEqual([e["kind"] for e in events], ["start", "notice", "end"])
            self.assertIn("NOPE.ZQT: cannot read the script", events[1]["text"])
            self.assertEqual((events[-1]["outcome"], events[-1]["status"]), ("could not start", 2))


class Ports(unittest.TestCase):
    def test_list_ports_names_every_tty_of_this_machine_with_a_driver(self):
        want = []
        for name in os.listdir("/sys/class/tty"):
            if os.path.exists(os.path.join("/sys/class/tty", name, "device", "driver")):
                want.append("/dev/" + name)
        text = zqt("--list-ports", cwd="/")
        self.assertEqual(text.returncode, 0, text.stderr)
        listed = [line.split(" ")[0] for line in text.stdout.decode().splitlines()]
        self.assertEqual(sorted(listed), sorted(want))
        for line in text.stdout.decode().splitlines():
            self.assertRegex(line, r"^/dev/\S+ driver=\S+")
        lines = zqt("--list-ports", "--json", cwd="/")
        objects = [json.loads(line) for line in lines.stdout.splitlines()]
        self.assertEqual([o["device"] for o in objects], listed)
        print("ttys with a driver here: %s" % " ".join(listed))

    def test_a_usb_port_that_matches_nothing_stops_the_run_before_it_starts(self):
        proc = zqt("--port", "COM2=usb:0000:0000", "NEVER.ZQT", cwd="/")
        self.assertEqual((proc.returncode, proc.stdout), (2, b""))
        self.assertIn(b"zqt: port 'usb:0000:0000'", proc.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
