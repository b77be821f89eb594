#!/usr/bin/env python3
"""What the device sends between two commands waits for the next receive,
in order, on every kind of port: a device (a pseudo-terminal), tcp:,
rfc2217: and sim:. The device answers a query with two lines at once while
the script waits; two receives with --crlf then take one line each.

Usage: between_commands_test.py ZQT-BINARY
"""
import os
import pty
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import tty
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
SCRIPT = b'XM,"Q"\r\nW1\r\nV2\r\nP"[" + $0 + "]"\r\nD$0 = ""\r\nV2\r\nP"[" + $0 + "]"\r\nE\r\n'
ANSWER = b"A\r\nB\r\n"
IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240


def serve_once(listener, telnet):
    """Answers the query "Q" with ANSWER; over telnet agrees to what is asked
    and answers each line setting with what was asked."""
    listener.settimeout(20)
    with listener:
        conn, _ = listener.accept()
    conn.settimeout(20)
    with conn:
        state, sub = "data", b""
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                return
            for b in chunk:
                if not telnet or state == "data":
                    if telnet and b == IAC:
                        state = "iac"
                    elif b == ord("Q"):
                        conn.sendall(ANSWER)
                elif state == "iac":
                    state = {DO: "do", DONT: "dont", WILL: "will", WONT: "wont", SB: "sub"}.get(b, "data")
                    sub = b""
                elif state in ("do", "will"):
                    conn.sendall(bytes([IAC, WILL if state == "do" else DO, b]))
                    state = "data"
                elif state in ("dont", "wont"):
                    state = "data"
                elif state == "sub":
                    state = "subiac" if b == IAC else "sub"
                    sub += bytes([b]) if b != IAC else b""
                elif state == "subiac":
                    if b == SE:
                        conn.sendall(bytes([IAC, SB, sub[0], sub[1] + 100]) + sub[2:] + bytes([IAC, SE]))
                    state = "data"


class BetweenCommandsTest(unittest.TestCase):
    def run_zqt(self, spec, env_device=None):
        run_dir = tempfile.mkdtemp(prefix="zqt-between-")
        self.addCleanup(shutil.rmtree, run_dir, True)
        with open(os.path.join(run_dir, "SCRIPT.ZQT"), "wb") as f:
            f.write(SCRIPT)
        with open(os.path.join(run_dir, "device.sim"), "w") as f:
            f.write('on "Q" send "A\\r\\nB\\r\\n"\n')
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        options = ["--crlf"]
        if spec:
            options += ["--port", "COM2=" + spec]
        if env_device:
            env["ZQT_COM2"] = env_device
        proc = subprocess.run([BINARY] + options + ["SCRIPT.ZQT"], cwd=run_dir, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return proc.stdout

    def test_each_kind_of_port_keeps_the_lines_for_the_next_receives(self):
        for kind in ("device", "tcp", "rfc2217", "sim"):
            with self.subTest(kind):
                if kind == "device":
                    master, slave = pty.openpty()
                    tty.setraw(slave)
                    self.addCleanup(os.close, master)
                    self.addCleanup(os.close, slave)

                    def answer():
                        data = b""
                        while b"Q" not in data:
                            data += os.read(master, 64)
                        os.write(master, ANSWER)
                    threading.Thread(target=answer, daemon=True).start()
                    out = self.run_zqt(None, env_device=os.ttyname(slave))
                elif kind == "sim":
                    out = self.run_zqt("sim:device.sim")
                else:
                    listener = socket.socket()
                    listener.bind(("127.0.0.1", 0))
                    listener.listen(1)
                    port = listener.getsockname()[1]
                    threading.Thread(target=serve_once, args=(listener, kind == "rfc2217"), daemon=True).start()
                    out = self.run_zqt("%s:127.0.0.1:%d" % (kind, port))
                self.assertTrue(out.endswith(b"[A][B]"), out)


if __name__ == "__main__":
    if not BINARY:
        print("usage: between_commands_test.py ZQT-BINARY")
        sys.exit(1)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
