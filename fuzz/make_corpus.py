#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the golden cases.

Usage: make_corpus.py GOLDEN-CASES-DIR OUT-DIR
Makes OUT-DIR/interpreter (script, keys, keystroke script, record file, in
the part layout of fuzz_input.h), OUT-DIR/operands (the operands of the
scripts' lines) and OUT-DIR/key_decoder (the keyboard bytes).
"""
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "golden"))
from run_case import read_case_bytes  # noqa: E402

SEPARATOR = b"\n=====\n"


def save(folder, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def read_file(path):
    if not os.path.isfile(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def main():
    cases, out = sys.argv[1], sys.argv[2]
    for name in sorted(os.listdir(cases)):
        case = os.path.join(cases, name)
        script = read_file(os.path.join(case, "script.zqt"))
        keys = read_case_bytes(case, "stdin") or b""
        args = [line.strip() for line in read_file(os.path.join(case, "args")).decode("latin-1").splitlines()]
        args = [a for a in args if a]
        keystrokes = read_file(os.path.join(case, "files", args[1])) if len(args) >= 2 else b""
        record = read_file(os.path.join(case, "files", "{ZQT-A}.ZQB"))
        save(os.path.join(out, "interpreter"), SEPARATOR.join([script, keys, keystrokes, record, b"OK\r"]))
        for line in script.splitlines():
            if len(line) > 1:
                save(os.path.join(out, "operands"), line[1:].lstrip(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ=,("))
        if keys:
            save(os.path.join(out, "key_decoder"), b"\x01" + keys)
    # Terminal sequences the decoder knows, for a start.
    for seq in (b"\x1bOP", b"\x1b[11~", b"\x1b[21~", b"\x1b[A", b"\x1b[1;5D", b"\x1b[2~", b"\r\n", b"\x1b", b"\x7f"):
        save(os.path.join(out, "key_decoder"), b"\x03" + seq + b"a" + seq)


if __name__ == "__main__":
    main()
