#!/usr/bin/env python3
"""zqt's RFC 2217 port against far ends that do not simply agree: one that
refuses the COM-PORT-OPTION, one that keeps other line settings than those
asked for, one that never answers, and one that offers options zqt must
refuse. The far end is a small telnet server in this test, on a loopback
port picked free at run time.

Usage: rfc2217_far_end_test.py ZQT-BINARY
"""
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

BINARY = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
HEADER = b"SCRIPT.ZQT\r\nCompiling - First Pass \r\n0 line lables\r\nCompiling - Second Pass \r\n"
IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
COM_PORT, ECHO = 44, 1
# What ser2net sends on a connection it does not take on (its device is still
# held by a connection that is closing) before it closes it: its telnet
# opening, a line of text.
REFUSAL = bytes([IAC, WILL, 3, IAC, DO, 3, IAC, WILL, 1, IAC, DONT, 1, IAC, DO, 0, IAC, WILL, 0, IAC, DO, COM_PORT]) \
    + b"Port's device already in use\r\n"


class FarEnd(threading.Thread):
    """Accepts one connection and answers what it receives with `answer`:
    answer(kind, value) -> bytes, where kind is (verb, option) for a
    negotiation or "sb" for a COM-PORT-OPTION subnegotiation (value: its
    bytes after the option). Collects the data bytes and the commands.
    The first `refusals` connections get REFUSAL and are closed at once."""

    def __init__(self, answer, greeting=b"", refusals=0):
        super().__init__(daemon=True)
        self.answer, self.greeting, self.refusals, self.refused = answer, greeting, refusals, 0
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.data, self.commands = b"", []
        self.start()

    def run(self):
        self.listener.settimeout(30)
        with self.listener:
            try:
                while self.refused < self.refusals:
                    conn, _ = self.listener.accept()
                    with conn:
                        conn.sendall(REFUSAL)
                    self.refused += 1
                    self.listener.settimeout(5)  # zqt asks again within 0.5 s, or has given up
                conn, _ = self.listener.accept()
            except socket.timeout:
                return
        conn.settimeout(30)
        with conn:
            conn.sendall(self.greeting)
            pending, state, verb, sub = b"", "data", 0, b""
            while True:
                try:
                    chunk = conn.recv(4096)
                except OSError:
                    return
                if not chunk:
                    return
                for b in chunk:
                    if state == "data":
                        if b == IAC:
                            state = "iac"
                        else:
                            self.data += bytes([b])
                    elif state == "iac":
                        if b == IAC:
                            self.data += bytes([b])
                            state = "data"
                        elif b in (DO, DONT, WILL, WONT):
                            verb, state = b, "option"
                        elif b == SB:
                            sub, state = b"", "sub"
                        else:
                            state = "data"
                    elif state == "option":
                        self.commands.append((verb, b))
                        conn.sendall(self.answer((verb, b), None))
                        state = "data"
                    elif state == "sub":
                        state = "subiac" if b == IAC else "sub"
                        sub += bytes([b]) if b != IAC else b""
                    elif state == "subiac":
                        if b == SE:
                            self.commands.append(("sb", sub))
                            if sub[:1] == bytes([COM_PORT]):
                                conn.sendall(self.answer("sb", sub[1:]))
                            state = "data"
                        else:
                            sub += bytes([b])
                            state = "sub"


def agree(kind, value):
    """Agrees to what is offered and answers each setting with what was asked."""
    if kind == "sb":
        return bytes([IAC, SB, COM_PORT, value[0] + 100]) + value[1:].replace(b"\xff", b"\xff\xff") + bytes([IAC, SE])
    verb, option = kind
    return bytes([IAC, {WILL: DO, DO: WILL}.get(verb, WONT if verb == DONT else DONT), option])


class FarEndTest(unittest.TestCase):
    def run_zqt(self, far_end, *options, script=b'XM,"ABC"\r\nE\r\n', spec=None):
        run_dir = tempfile.mkdtemp(prefix="zqt-rfc2217-")
        self.addCleanup(shutil.rmtree, run_dir, True)
        with open(os.path.join(run_dir, "SCRIPT.ZQT"), "wb") as f:
            f.write(script)
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        started = time.monotonic()
        spec = spec or "rfc2217:127.0.0.1:%d" % far_end.port
        proc = subprocess.run([BINARY, "--port", "COM2=" + spec] + list(options)
                              + ["SCRIPT.ZQT"], cwd=run_dir, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        if far_end:
            far_end.join(10)
        return proc.stdout, proc.stderr.decode(errors="replace"), time.monotonic() - started

    def where(self, far_end):
        return "zqt: COM2 (rfc2217:127.0.0.1:%d): " % far_end.port

    def test_far_end_that_agrees_gets_the_settings_once_and_the_data(self):
        far_end = FarEnd(agree)
        out, err, _ = self.run_zqt(far_end, "--line", "2400,7O2,rtscts", script=b'XM,"A"\r\nXM,"B"\r\nE\r\n')
        self.assertEqual((out, err), (HEADER, ""))
        self.assertEqual(far_end.data, b"AB")
        settings = [c[1] for c in far_end.commands if c[0] == "sb"]
        self.assertEqual(settings, [bytes([COM_PORT, 1, 0, 0, 9, 0x60]), bytes([COM_PORT, 2, 7]),
                                    bytes([COM_PORT, 3, 2]), bytes([COM_PORT, 4, 2]), bytes([COM_PORT, 5, 3])])

    # A host name goes through the system's name services: /etc/hosts knows
    # localhost.
    def test_far_end_named_by_host_name_is_reached(self):
        far_end = FarEnd(agree)
        out, err, _ = self.run_zqt(far_end, spec="rfc2217:localhost:%d" % far_end.port)
        self.assertEqual((out, err), (HEADER, ""))
        self.assertEqual(far_end.data, b"ABC")

    def test_refused_com_port_option_is_told_and_the_data_still_goes(self):
        def refuse(kind, value):
            return bytes([IAC, DONT, COM_PORT]) if kind == (WILL, COM_PORT) else agree(kind, value)
        far_end = FarEnd(refuse)
        out, err, _ = self.run_zqt(far_end)
        self.assertEqual(out, HEADER)
        self.assertEqual(err, self.where(far_end) + "the far end refuses the COM-PORT-OPTION: line settings not set\n")
        self.assertEqual(far_end.data, b"ABC")

    def test_settings_kept_otherwise_are_told_with_what_the_far_end_has(self):
        def keep_8_bits(kind, value):
            if kind == "sb" and value[0] == 2:
                return bytes([IAC, SB, COM_PORT, 102, 8, IAC, SE])
            return agree(kind, value)
        far_end = FarEnd(keep_8_bits)
        out, err, _ = self.run_zqt(far_end, "--line", "19200,7E1,none")
        self.assertEqual(out, HEADER)
        self.assertEqual(err, self.where(far_end) + "the far end did not take the line settings 19200,7E1,none "
                                                    "(it has 19200,8E1,none)\n")

    def test_far_end_that_never_answers_costs_a_bounded_wait(self):
        far_end = FarEnd(lambda kind, value: b"")
        out, err, seconds = self.run_zqt(far_end)
        self.assertEqual(out, HEADER)
        self.assertEqual(err, self.where(far_end) + "no answer to the COM-PORT-OPTION: line settings not set\n")
        self.assertLess(seconds, 20)
        self.assertEqual(far_end.data, b"ABC")

    # A far end that closes new connections before it answers the line
    # settings is asked again: the data goes once, on the session it took.
    def test_far_end_that_refuses_at_first_is_asked_again(self):
        far_end = FarEnd(agree, refusals=3)
        out, err, _ = self.run_zqt(far_end, script=b'XM,"A"\r\nXM,"B"\r\nE\r\n')
        self.assertEqual((out, err), (HEADER, ""))
        self.assertEqual(far_end.refused, 3)
        self.assertEqual(far_end.data, b"AB")

    def test_far_end_that_keeps_refusing_is_told_with_its_reason(self):
        far_end = FarEnd(agree, refusals=1000)
        out, err, seconds = self.run_zqt(far_end)
        self.assertEqual(out, HEADER + b"Error Communicating - Aborting")
        told = self.where(far_end) + 'the far end closed the connection before it answered the line settings: ' \
                                     '"Port\'s device already in use"'
        self.assertEqual(err.splitlines()[0], told)
        self.assertGreater(far_end.refused, 2)
        self.assertLess(seconds, 20)

    # A host name that cannot be looked up is told with the reason (the name
    # service's, or that it did not answer within 3 s), and the command fails
    # as a port that cannot be opened does.
    def test_host_that_cannot_be_found_is_told(self):
        out, err, seconds = self.run_zqt(None, spec="rfc2217:no-such-host.invalid:7001")
        self.assertEqual(out, HEADER + b"Error Communicating - Aborting")
        self.assertTrue(err.startswith("zqt: COM2 (rfc2217:no-such-host.invalid:7001): cannot find host "
                                       "no-such-host.invalid: "), err)
        self.assertLess(seconds, 20)

    # A raw TCP far end that closes the connection with a transmit unread
    # (a refusal: a line, then the close) resets it: the transmit is lost,
    # and told.
    def test_raw_far_end_that_resets_is_told_the_transmit_may_be_lost(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(30)

        def refuse():
            with listener:
                conn, _ = listener.accept()
                with conn:
                    select.select([conn], [], [], 30)  # the transmit is there
                    conn.sendall(b"Port already in use\r\n")
        refuser = threading.Thread(target=refuse, daemon=True)
        refuser.start()
        spec = "tcp:127.0.0.1:%d" % listener.getsockname()[1]
        out, err, _ = self.run_zqt(None, spec=spec)
        refuser.join(10)
        self.assertEqual(out, HEADER)
        self.assertEqual(err, "zqt: COM2 (%s): the far end reset the connection: the last transmit may not have "
                              'reached the device: "Port already in use"\n' % spec)

    def test_options_zqt_does_not_use_are_refused(self):
        far_end = FarEnd(agree, greeting=bytes([IAC, WILL, ECHO, IAC, DO, 24, IAC, DO, COM_PORT]))
        out, err, _ = self.run_zqt(far_end)
        self.assertEqual((out, err), (HEADER, ""))
        self.assertIn((DONT, ECHO), far_end.commands)
        self.assertIn((WONT, 24), far_end.commands)


if __name__ == "__main__":
    if not BINARY:
        print("usage: rfc2217_far_end_test.py ZQT-BINARY")
        sys.exit(1)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
