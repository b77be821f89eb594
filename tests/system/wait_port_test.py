#!/usr/bin/env python3
"""--wait-port: a run started before its device exists begins when it
appears (a socat pseudo-terminal made late); one started while another
program holds the device begins when that program lets go; a stop signal
ends the wait at once; a limit ends it with status 4.

Usage: wait_port_test.py ZQT-BINARY
"""
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import needed_tools
from device_gone_test import NullModem

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
ASK = b'XM,"ATI"\r\nV2\r\nP"[" + $0 + "]"\r\nE\r\n'


class WaitPortTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zqt-wait-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def modem(self):
        modem = NullModem(self.dir, {b"ATI": b"U12345\r"})
        self.addCleanup(modem.cut)
        return modem

    def start_zqt(self, *options):
        with open(os.path.join(self.dir, "SCRIPT.ZQT"), "wb") as f:
            f.write(ASK)
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        proc = subprocess.Popen([BINARY, "--quiet", "--port", "COM2=%s/zqt" % self.dir] + list(options)
                                + ["SCRIPT.ZQT"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(proc.kill)
        return proc

    def test_a_run_begins_when_its_device_appears(self):
        zqt = self.start_zqt("--wait-port")
        time.sleep(1.0)
        self.assertIsNone(zqt.poll(), "it waits")
        modem = self.modem()
        out, err = zqt.communicate(timeout=20)
        err = err.decode()
        self.assertEqual(out, b"[U12345]")
        self.assertEqual(zqt.returncode, 0, err)
        self.assertEqual(modem.heard, [b"ATI"])
        self.assertEqual(err.count("waiting for the device to appear"), 1, err)

    def test_a_run_begins_when_the_holder_lets_go(self):
        self.modem()
        holder = os.open(os.path.join(self.dir, "zqt"), os.O_RDWR | os.O_NOCTTY)
        fcntl.flock(holder, fcntl.LOCK_EX)
        zqt = self.start_zqt("--wait-port")
        time.sleep(1.0)
        self.assertIsNone(zqt.poll(), "it waits")
        os.close(holder)
        out, err = zqt.communicate(timeout=20)
        err = err.decode()
        self.assertEqual(out, b"[U12345]")
        self.assertEqual(zqt.returncode, 0, err)
        self.assertEqual(err.count("waiting for process %d to let the device go" % os.getpid()), 1, err)

    def test_a_stop_signal_ends_the_wait_at_once(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(sig=sig):
                zqt = self.start_zqt("--wait-port")
                time.sleep(0.5)
                stopped = time.monotonic()
                zqt.send_signal(sig)
                zqt.communicate(timeout=10)
                self.assertLess(time.monotonic() - stopped, 0.5)
                self.assertEqual(zqt.returncode, -sig)

    def test_a_limit_ends_the_wait_with_status_4(self):
        started = time.monotonic()
        zqt = self.start_zqt("--wait-port=1")
        out, err = zqt.communicate(timeout=20)
        self.assertGreater(time.monotonic() - started, 0.9)
        self.assertEqual(out, b"")
        self.assertEqual(zqt.returncode, 4, err)


if __name__ == "__main__":
    if not BINARY:
        print("usage: wait_port_test.py ZQT-BINARY")
        sys.exit(1)
    needed_tools.require("socat")
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
