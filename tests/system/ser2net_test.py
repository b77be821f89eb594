#!/usr/bin/env python3
"""zqt against a real ser2net on loopback, with a socat pseudo-terminal pair
behind it: ser2net serves one end as raw TCP and as RFC 2217, the test plays
the device on the other end. Every port is picked free at run time and every
process started here is stopped again.

Usage: ser2net_test.py ZQT-BINARY
"""
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import needed_tools

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
HEADER = b"SCRIPT.ZQT\r\nCompiling - First Pass \r\n0 line lables\r\nCompiling - Second Pass \r\n"
# A reply with bytes that telnet must carry as data: IAC (0xFF), and 0xFE,
# 0xFB, 0xFD (DONT, WILL, DO) right behind it.
REPLY = b"W\xff\xfe\xff\xfbR\xfd\xffD"


def wait_for(condition, what, limit=20.0):
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Ser2netTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zqt-ser2net-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.dev = os.path.join(self.dir, "dev")  # ser2net's end
        far = os.path.join(self.dir, "far")  # the device's end
        self.socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + self.dev, "pty,raw,echo=0,link=" + far],
                                      stderr=subprocess.DEVNULL)
        self.addCleanup(stop, self.socat)
        wait_for(lambda: os.path.exists(self.dev) and os.path.exists(far), "socat's pseudo-terminals")
        self.far = os.open(far, os.O_RDWR | os.O_NOCTTY)
        self.addCleanup(os.close, self.far)
        mode = termios.tcgetattr(self.far)
        mode[0] = mode[1] = mode[3] = 0
        mode[2] |= termios.CS8 | termios.CREAD | termios.CLOCAL
        termios.tcsetattr(self.far, termios.TCSANOW, mode)
        self.ser2net = None
        self.start_ser2net()
        self.addCleanup(lambda: self.ser2net and stop(self.ser2net))

    def start_ser2net(self, ports=None):
        """ser2net with a raw and an RFC 2217 port on the device; the ports
        are chosen free (again, when one was taken in between)."""
        for _ in range(5):
            self.raw_port, self.telnet_port = ports or (free_port(), free_port())
            config = os.path.join(self.dir, "ser2net.yaml")
            with open(config, "w") as f:
                for name, accepter in (("raw", "tcp"), ("telnet", "telnet(rfc2217),tcp")):
                    port = self.raw_port if name == "raw" else self.telnet_port
                    f.write("connection: &%s\n  accepter: %s,127.0.0.1,%d\n"
                            "  connector: serialdev,%s,9600n81,local\n" % (name, accepter, port, self.dev))
            self.ser2net = subprocess.Popen(["ser2net", "-n", "-u", "-c", config,
                                             "-P", os.path.join(self.dir, "ser2net.pid")],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if self.listening():
                return
            stop(self.ser2net)
        self.fail("ser2net did not start")

    def listening(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.ser2net.poll() is None:
            if all(self.accepts(port) for port in (self.raw_port, self.telnet_port)):
                return True
            time.sleep(0.05)
        return False

    @staticmethod
    def accepts(port):
        # Looked up in the kernel's table, so no session opens the device.
        with open("/proc/net/tcp") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if fields[1] == "0100007F:%04X" % port and fields[3] == "0A":  # LISTEN
                    return True
        return False

    def spec(self, kind):
        return "COM2=%s:127.0.0.1:%d" % (kind, self.raw_port if kind == "tcp" else self.telnet_port)

    def start_zqt(self, script, *options):
        run_dir = os.path.join(self.dir, "run")
        os.makedirs(run_dir, exist_ok=True)
        with open(os.path.join(run_dir, "SCRIPT.ZQT"), "wb") as f:
            f.write(script)
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        zqt = subprocess.Popen([BINARY] + list(options) + ["SCRIPT.ZQT"], cwd=run_dir, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: zqt.poll() is None and (zqt.kill(), zqt.wait()))
        return zqt

    def device_reads(self, count, limit=20.0):
        got = b""
        deadline = time.monotonic() + limit
        while len(got) < count and time.monotonic() < deadline:
            if select.select([self.far], [], [], 0.2)[0]:
                got += os.read(self.far, 256)
        return got

    def finish(self, zqt, limit=60):
        out, err = zqt.communicate(timeout=limit)
        return out, err.decode(errors="replace")

    def line_of_dev(self):
        return subprocess.run(["stty", "-F", self.dev, "-a"], capture_output=True, text=True, timeout=10).stdout

    # Bytes both ways exactly: what the device says comes back to it through
    # $0 and a transmit, and what zqt sends arrives as sent.
    def test_exchange_is_byte_exact_both_ways(self):
        for kind in ("tcp", "rfc2217"):
            with self.subTest(kind):
                script = b'XM,"HELLO \xff\xfe\xfb"\r\nV2\r\nXM,$0\r\nE\r\n'
                zqt = self.start_zqt(script, "--port", self.spec(kind))
                self.assertEqual(self.device_reads(9), b"HELLO \xff\xfe\xfb")
                os.write(self.far, REPLY + b"\r")
                self.assertEqual(self.device_reads(len(REPLY)), REPLY)
                out, err = self.finish(zqt)
                self.assertEqual(out, HEADER)
                self.assertEqual(err, "")
                self.assertEqual(self.device_reads(1, 0.3), b"")

    # A reply that comes while no command waits is not lost: the connection
    # stays for the whole run.
    def test_reply_between_commands_waits_for_the_next_receive(self):
        for kind in ("tcp", "rfc2217"):
            with self.subTest(kind):
                script = b'XM,"A"\r\nV2\r\nP$0\r\nXM,"B"\r\nD$0 = ""\r\nV2\r\nP$0\r\nE\r\n'
                zqt = self.start_zqt(script, "--port", self.spec(kind))
                self.assertEqual(self.device_reads(1), b"A")
                os.write(self.far, b"1\r")
                self.assertEqual(self.device_reads(1), b"B")
                os.write(self.far, b"2\r")
                out, err = self.finish(zqt)
                self.assertEqual(out, HEADER + b"12")

    def test_line_settings_reach_the_device_through_rfc2217(self):
        cases = (([], ["speed 9600 baud", " ixon ", " ixoff", " -crtscts", " -cstopb"]),
                 (["--line", "19200,8N2,rtscts"], ["speed 19200 baud", " -ixon ", " -ixoff", " crtscts", " cstopb"]),
                 (["--line", "115200,8N1,none"], ["speed 115200 baud", " -ixon ", " -ixoff", " -crtscts"]))
        for options, flags in cases:
            with self.subTest(options):
                # The receive holds the session while the line is looked at.
                zqt = self.start_zqt(b'XM,"GO"\r\nV2\r\nE\r\n', "--port", self.spec("rfc2217"), *options)
                self.assertEqual(self.device_reads(2), b"GO")
                line = " " + " ".join(self.line_of_dev().split()) + " "
                for flag in flags:
                    self.assertIn(flag, line)
                os.write(self.far, b"\r")
                out, err = self.finish(zqt)
                self.assertEqual(err, "")

    def test_line_on_a_raw_port_is_told_once(self):
        script = b'XM,"A"\r\nXM,"B"\r\nE\r\n'
        zqt = self.start_zqt(script, "--port", self.spec("tcp"), "--line", "19200,8N1,none")
        self.assertEqual(self.device_reads(2), b"AB")
        out, err = self.finish(zqt)
        self.assertEqual(out, HEADER)
        self.assertEqual(err.count("raw TCP port carries no line settings"), 1, err)

    # ser2net killed while a receive waits: the receive runs into its
    # time-out, the next transmit cannot connect and ends the run.
    def test_killed_ser2net_gives_the_time_out_then_error_communicating(self):
        for kind in ("tcp", "rfc2217"):
            with self.subTest(kind):
                if self.ser2net.poll() is not None:
                    self.start_ser2net()
                script = b'XM,"A"\r\nV2\r\nP"["\r\nP$0\r\nP"]"\r\nXM,"B"\r\nE\r\n'
                zqt = self.start_zqt(script, "--rx-timeout", "2", "--port", self.spec(kind))
                self.assertEqual(self.device_reads(1), b"A")
                os.write(self.far, b"PART")  # no CR: the receive goes on waiting
                time.sleep(0.3)
                self.ser2net.send_signal(signal.SIGKILL)
                self.ser2net.wait()
                started = time.monotonic()
                out, err = self.finish(zqt, limit=30)
                self.assertLess(time.monotonic() - started, 20)
                self.assertEqual(out, HEADER + b"[]Error Communicating - Aborting")
                port = self.raw_port if kind == "tcp" else self.telnet_port
                self.assertIn("closed by the far end", err)
                self.assertIn("cannot connect to 127.0.0.1 port %d: Connection refused" % port, err)

    # The next command makes a dropped connection again.
    def test_dropped_connection_is_made_again_by_the_next_command(self):
        script = b'XM,"A"\r\nV2\r\nXM,"B"\r\nD$0 = ""\r\nV2\r\nP$0\r\nE\r\n'
        zqt = self.start_zqt(script, "--rx-timeout", "8", "--port", self.spec("rfc2217"))
        self.assertEqual(self.device_reads(1), b"A")
        stop(self.ser2net)
        self.start_ser2net((self.raw_port, self.telnet_port))
        self.assertEqual(self.device_reads(1, 30), b"B")
        os.write(self.far, b"BACK\r")
        out, err = self.finish(zqt)
        self.assertEqual(out, HEADER + b"BACK")
        self.assertIn("closed by the far end", err)

    def test_refused_connection_names_host_and_port(self):
        port = free_port()
        zqt = self.start_zqt(b'XM,"A"\r\nE\r\n', "--port", "COM2=rfc2217:127.0.0.1:%d" % port)
        out, err = self.finish(zqt, limit=30)
        self.assertEqual(out, HEADER + b"Error Communicating - Aborting")
        told = "COM2 (rfc2217:127.0.0.1:%d): cannot connect to 127.0.0.1 port %d: Connection refused" % (port, port)
        # The notice, then the diagnostic of the line that needed the port.
        self.assertEqual(err.splitlines(), ["zqt: " + told,
                                            "SCRIPT.ZQT:1: error: Error Communicating - Aborting",
                                            "SCRIPT.ZQT:1: note: " + told])


if __name__ == "__main__":
    if not BINARY:
        print("usage: ser2net_test.py ZQT-BINARY")
        sys.exit(1)
    needed_tools.require("socat", "ser2net", "stty")
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
