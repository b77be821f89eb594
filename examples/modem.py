#!/usr/bin/env python3
"""Plays a dialling modem on a serial device, for trying zqt without hardware.

Usage: modem.py DEVICE

Each command the modem receives ends with CR. It answers, each reply ended by CR:
  AT D...   CONNECT, then a second later its unit number U12345
  AT...     OK
  other     ERROR
It runs until it is stopped (Ctrl-C or kill), or until DEVICE goes away.
Every command and reply is reported on standard error.
"""
import os
import signal
import sys
import termios
import time

UNIT = b"U12345"


def replies(command):
    if command.startswith(b"ATD"):
        return [(0.3, b"CONNECT"), (1.0, UNIT)]
    if command.startswith(b"AT"):
        return [(0.3, b"OK")]
    return [(0.3, b"ERROR")]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    # socat may not have made the device yet: wait for it up to 10 s.
    for _ in range(100):
        if os.path.exists(sys.argv[1]):
            break
        time.sleep(0.1)
    fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
    # Raw bytes both ways: no echo, no CR/LF translation, no signals.
    mode = termios.tcgetattr(fd)
    mode[0] = mode[1] = mode[3] = 0
    mode[2] |= termios.CS8 | termios.CREAD | termios.CLOCAL
    termios.tcsetattr(fd, termios.TCSANOW, mode)
    sys.stderr.write("modem: ready on %s\n" % sys.argv[1])
    sys.stderr.flush()
    command = b""
    while True:
        try:
            data = os.read(fd, 256)
        except OSError:
            return 0  # the device went away
        if not data:
            return 0
        for byte in data:
            if byte != 13:
                command += bytes([byte])
                continue
            sys.stderr.write("modem: got %s\n" % command.decode("latin-1"))
            for pause, reply in replies(command.strip()):
                time.sleep(pause)
                os.write(fd, reply + b"\r")
                sys.stderr.write("modem: sent %s\n" % reply.decode("latin-1"))
                sys.stderr.flush()
            command = b""


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(0)
