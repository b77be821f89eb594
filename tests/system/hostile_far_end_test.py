#!/usr/bin/env python3
"""zqt's network ports against far ends that misbehave on purpose: ones that
stream data or telnet commands without a pause (IAC NOP, IAC WILL 99, a
subnegotiation that never ends), one that accepts and never answers, and one
that resets every connection. A stop signal ends the run at once against
each of them. Each far end is a
small server in this test, on a loopback port picked free at run time; each
one stops by itself.

Usage: hostile_far_end_test.py ZQT-BINARY
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
IAC, NOP, SB, SE, WILL = 255, 241, 250, 240, 251
COM_PORT = 44
STREAM_LIMIT_S = 30  # a far end stops streaming by itself after this


class Silent(threading.Thread):
    """Takes connections into its backlog and never accepts or answers them."""

    def __init__(self):
        super().__init__(daemon=True)
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.stop = threading.Event()
        self.start()

    def run(self):
        self.stop.wait(STREAM_LIMIT_S)
        self.listener.close()

    def accept_each(self, handle):
        """Accepts connections and hands each to `handle(conn, end)` until
        stopped or the time limit `end`."""
        self.listener.settimeout(0.2)
        end = time.monotonic() + STREAM_LIMIT_S
        with self.listener:
            while not self.stop.is_set() and time.monotonic() < end:
                try:
                    conn, _ = self.listener.accept()
                except socket.timeout:
                    continue
                handle(conn, end)


class Streamer(Silent):
    """Accepts connections and streams `chunk` on each, after `head`, until
    the connection goes or the time limit; reads and drops what zqt sends."""

    def __init__(self, chunk, head=b""):
        self.chunk, self.head = chunk * (4096 // len(chunk)), head
        super().__init__()

    def run(self):
        self.accept_each(lambda conn, end: threading.Thread(target=self.stream, args=(conn, end),
                                                            daemon=True).start())

    def stream(self, conn, end):
        # Whole chunks only: a command cut in two would turn into data.
        conn.settimeout(1)
        threading.Thread(target=self.drain, args=(conn, end), daemon=True).start()
        with conn:
            try:
                conn.sendall(self.head)
                while not self.stop.is_set() and time.monotonic() < end:
                    conn.sendall(self.chunk)
            except OSError:
                return

    def drain(self, conn, end):
        while not self.stop.is_set() and time.monotonic() < end:
            try:
                if not conn.recv(65536):
                    return
            except socket.timeout:
                continue
            except OSError:
                return


class Resetter(Silent):
    """Accepts every connection and resets it at once."""

    def run(self):
        self.accept_each(self.reset)

    @staticmethod
    def reset(conn, _end):
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        conn.close()


class HostileFarEndTest(unittest.TestCase):
    def start_zqt(self, port, *options, script=b"V2\r\nE\r\n", kind="rfc2217"):
        run_dir = tempfile.mkdtemp(prefix="zqt-hostile-")
        self.addCleanup(shutil.rmtree, run_dir, True)
        with open(os.path.join(run_dir, "SCRIPT.ZQT"), "wb") as f:
            f.write(script)
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        self.run_dir = run_dir
        return subprocess.Popen([BINARY, "--status", "--port", "COM2=%s:127.0.0.1:%d" % (kind, port)]
                                + list(options) + ["SCRIPT.ZQT"], cwd=run_dir, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    # Each stream keeps the far end busy without a byte of data: the line
    # settings get their 3 s, the receive its 3 s, and the run ends.
    def test_streams_of_commands_do_not_hold_a_receive_beyond_its_time_out(self):
        streams = {
            "IAC NOP": bytes([IAC, NOP]),
            "IAC WILL 99": bytes([IAC, WILL, 99]),
            "a subnegotiation without end": bytes([IAC, NOP]),
        }
        for name, chunk in streams.items():
            with self.subTest(name):
                head = bytes([IAC, SB, COM_PORT, 1]) if name.startswith("a sub") else b""
                far_end = Streamer(chunk, head)
                started = time.monotonic()
                proc = self.start_zqt(far_end.port, "--rx-timeout", "3")
                try:
                    out, err = proc.communicate(timeout=20)
                finally:
                    proc.kill()
                    far_end.stop.set()
                seconds = time.monotonic() - started
                self.assertLess(seconds, 8.0, err)
                self.assertEqual(proc.returncode, 0, err)
                if name.startswith("a sub"):
                    self.assertEqual(err.count(b"subnegotiation"), 1, err)

    # SIGTERM while the far end keeps zqt as busy as it can: the run ends by
    # the signal at once (the goal is 0.2 s; the bound here leaves room for
    # a loaded machine).
    def test_a_stop_signal_ends_the_run_at_once_whatever_the_far_end_does(self):
        # Receives one after another: each connects again, and is reset.
        loop = b'.L\r\nV2\r\nG.L\r\n'
        cases = {
            "a raw TCP data stream": (lambda: Streamer(b"0123456789abcdef"), "tcp", b"V2\r\nE\r\n"),
            "telnet commands": (lambda: Streamer(bytes([IAC, NOP])), "rfc2217", b"V2\r\nE\r\n"),
            "IAC WILL requests": (lambda: Streamer(bytes([IAC, WILL, 99])), "rfc2217", b"V2\r\nE\r\n"),
            "an endless subnegotiation": (lambda: Streamer(bytes([IAC, NOP]), bytes([IAC, SB, COM_PORT, 1])),
                                          "rfc2217", b"V2\r\nE\r\n"),
            "accepts and never answers": (Silent, "rfc2217", b"V2\r\nE\r\n"),
            "resets every connection": (Resetter, "tcp", loop),
        }
        for name, (make, kind, script) in cases.items():
            with self.subTest(name):
                far_end = make()
                proc = self.start_zqt(far_end.port, "--rx-timeout", "60", script=script, kind=kind)
                try:
                    time.sleep(1.5)  # in the settle wait or the receive
                    stopped = time.monotonic()
                    proc.send_signal(signal.SIGTERM)
                    proc.communicate(timeout=10)
                    seconds = time.monotonic() - stopped
                    print("%s: stopped in %.3f s" % (name, seconds), file=sys.stderr)
                    self.assertLess(seconds, 0.5)
                    self.assertEqual(proc.returncode, -signal.SIGTERM)  # it ends by the signal
                finally:
                    proc.kill()
                    far_end.stop.set()

    # An unended subnegotiation swallows no more than its limit: the data
    # after it is received, and the transcript tells what happened.
    def test_data_after_an_unended_subnegotiation_is_received_and_it_is_told(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(20)

        def serve():
            with listener:
                conn, _ = listener.accept()
                with conn:
                    conn.sendall(bytes([IAC, SB, COM_PORT, 5]) + b"x" * 100 + b"OK\r")
                    time.sleep(5)
        threading.Thread(target=serve, daemon=True).start()
        proc = self.start_zqt(listener.getsockname()[1], "--log", "RUN.LOG",
                              script=b'V2\r\nP"[" + $0 + "]"\r\nE\r\n')
        out, err = proc.communicate(timeout=30)
        self.assertTrue(out.endswith(b"[" + b"x" * 38 + b"OK]"), out)
        with open(os.path.join(self.run_dir, "RUN.LOG")) as f:
            log = f.read()
        self.assertEqual(log.count("subnegotiation longer than 64 bytes or without its end"), 1, log)
        self.assertEqual(err.count(b"subnegotiation"), 1, err)

    # A far end that resets every connection behind the transmits: each is
    # a failure in the transcript, and the run's status says so.
    def test_far_end_that_resets_every_connection_fails_the_run(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        listener.settimeout(1)
        done = threading.Event()

        def reset_all():
            end = time.monotonic() + STREAM_LIMIT_S
            with listener:
                while not done.is_set() and time.monotonic() < end:
                    try:
                        conn, _ = listener.accept()
                    except socket.timeout:
                        continue
                    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    time.sleep(0.05)  # the transmit arrives unread
                    conn.close()  # a reset
        threading.Thread(target=reset_all, daemon=True).start()
        proc = self.start_zqt(listener.getsockname()[1], "--log", "RUN.LOG",
                              script=b'XM,"AT1"\r\nW1\r\nXM,"AT2"\r\nW1\r\nXM,"AT3"\r\nE\r\n', kind="tcp")
        out, err = proc.communicate(timeout=30)
        done.set()
        with open(os.path.join(self.run_dir, "RUN.LOG")) as f:
            log = f.read()
        self.assertEqual(proc.returncode, 4, err)
        self.assertGreaterEqual(log.count("failed"), 3, log)
        self.assertIn("the far end reset the connection", log)


if __name__ == "__main__":
    if not BINARY:
        print("usage: hostile_far_end_test.py ZQT-BINARY")
        sys.exit(1)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
