#!/usr/bin/env python3
"""A device that goes away and comes back, on a socat null-modem pair with a
small modem at the far end: socat killed while a receive waits is a wire
cut (the receive ends by its time-out, the next transmit ends the run with
"Error Communicating - Aborting"); a new socat on the same names during a
wait is the wire put back (the next transmit and receive reach the new far
end). Each run keeps a transcript, which tells the loss once.

Usage: device_gone_test.py ZQT-BINARY
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import needed_tools

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
HEADER = b"SCRIPT.ZQT\r\nCompiling - First Pass \r\n%d line lables\r\nCompiling - Second Pass \r\n"

# Dial, wait for an answer, log it; an unanswered try is logged as NO MODEM
# and dialled again, twice at most.
DIAL = b"""OL"MODEM.LOG"(10,40)
HL=0
D#1 = 0
.DIAL
D#1 = #1 + 1
G#1 > 2.GIVEUP
P"Dialling\\r\\n"
XM,"ATDT"
V2
G$0 = "".NOANSWER
RL
P"Online\\r\\n"
E
.NOANSWER
I"NO MODEM"
RL
G.DIAL
.GIVEUP
P"Gave up\\r\\n"
E
"""


class NullModem:
    """socat joining two pseudo-terminals named DIR/zqt and DIR/modem, and a
    modem on DIR/modem that answers each command ending in a key of
    `answers` with its value (None: no answer)."""

    def __init__(self, directory, answers):
        self.directory, self.answers = directory, answers
        self.heard = []
        for name in ("zqt", "modem"):
            try:
                os.unlink(os.path.join(directory, name))
            except FileNotFoundError:
                pass
        self.socat = subprocess.Popen(
            ["socat", "pty,raw,echo=0,link=%s/zqt" % directory, "pty,raw,echo=0,link=%s/modem" % directory],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not all(os.path.exists(os.path.join(directory, n)) for n in ("zqt", "modem")):
            if time.monotonic() > deadline:
                raise RuntimeError("socat made no pseudo-terminals")
            time.sleep(0.02)
        self.fd = os.open(os.path.join(directory, "modem"), os.O_RDWR | os.O_NOCTTY)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        data = b""
        while True:
            try:
                chunk = os.read(self.fd, 256)
            except OSError:
                return
            if not chunk:
                return
            data += chunk
            for command, answer in self.answers.items():
                if data.endswith(command):
                    self.heard.append(command)
                    data = b""
                    if answer is not None:
                        time.sleep(0.2)
                        os.write(self.fd, answer)

    def cut(self):
        self.socat.send_signal(signal.SIGKILL)
        self.socat.wait()
        try:
            os.close(self.fd)
        except OSError:
            pass


class DeviceGoneTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zqt-gone-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.modems = []

    def tearDown(self):
        for modem in self.modems:
            if modem.socat.poll() is None:
                modem.cut()

    def modem(self, answers):
        modem = NullModem(self.dir, answers)
        self.modems.append(modem)
        return modem

    def start_zqt(self, script, *options):
        with open(os.path.join(self.dir, "SCRIPT.ZQT"), "wb") as f:
            f.write(script)
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        return subprocess.Popen([BINARY, "--status", "--port", "COM2=%s/zqt" % self.dir] + list(options)
                                + ["SCRIPT.ZQT"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def wait_heard(self, modem, command, limit=10):
        deadline = time.monotonic() + limit
        while command not in modem.heard:
            self.assertLess(time.monotonic(), deadline, "the modem never heard %r" % command)
            time.sleep(0.02)

    def records(self):
        with open(os.path.join(self.dir, "MODEM.LOG"), "rb") as f:
            data = f.read()
        return [data[i:i + 40].rstrip(b"\0") for i in range(0, len(data), 40) if data[i:i + 40].strip(b"\0")]

    def test_wire_cut_while_a_receive_waits(self):
        modem = self.modem({b"ATDT": None})
        zqt = self.start_zqt(DIAL, "--rx-timeout", "2", "--log", "RUN.LOG")
        self.wait_heard(modem, b"ATDT")
        time.sleep(0.3)
        started = time.monotonic()
        modem.cut()
        out, err = zqt.communicate(timeout=30)
        err = err.decode()
        self.assertLess(time.monotonic() - started, 4, "one time-out, not two")
        self.assertEqual(out, HEADER % 3 + b"Dialling\r\nDialling\r\nError Communicating - Aborting")
        self.assertEqual(zqt.returncode, 4, err)
        self.assertEqual(self.records(), [b"NO MODEM"])
        self.assertEqual(err.count("hung up or went away"), 1, err)
        self.assertIn("cannot open: No such file or directory", err)
        self.assertNotIn("not sent", err)
        with open(os.path.join(self.dir, "RUN.LOG")) as f:
            log = f.read()
        self.assertEqual(log.count("port COM2 lost: COM2 (%s/zqt): the device hung up" % self.dir), 1, log)

    def test_wire_back_during_a_wait(self):
        first = self.modem({b"ATZ": b"OK\r"})
        script = b'XM,"ATZ"\r\nV2\r\nP$0\r\nW3\r\nXM,"ATI"\r\nD$0 = ""\r\nV2\r\nP$0\r\nE\r\n'
        zqt = self.start_zqt(script, "--log", "RUN.JSONL", "--log-format", "jsonl")
        self.wait_heard(first, b"ATZ")
        time.sleep(0.6)  # the OK is taken, the wait has begun
        first.cut()
        time.sleep(0.5)
        second = self.modem({b"ATI": b"U12345\r"})
        out, err = zqt.communicate(timeout=30)
        err = err.decode()
        self.assertEqual(out, HEADER % 0 + b"OKU12345")
        self.assertEqual(zqt.returncode, 0, err)
        self.assertEqual(second.heard, [b"ATI"])
        with open(os.path.join(self.dir, "RUN.JSONL")) as f:
            events = [json.loads(line) for line in f]
        actions = [e["action"] for e in events if e["kind"] == "port"]
        self.assertEqual(actions, ["opened", "lost", "opened", "closed"], events)


if __name__ == "__main__":
    if not BINARY:
        print("usage: device_gone_test.py ZQT-BINARY")
        sys.exit(1)
    needed_tools.require("socat")
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
