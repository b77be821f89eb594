#!/usr/bin/env python3
"""Runs one golden case against the zqt binary.

A case is a directory holding:
  script.zqt           the script (run as SCRIPT.ZQT in a fresh directory)
  stdin | stdin.esc    keystroke bytes fed on standard input (default: none)
  args                 extra arguments, one per line (after the script name)
  argv                 the whole argument list, one per line, in place of
                       SCRIPT.ZQT and args (an empty file: no argument)
  files/               files copied into the run directory first
  expected | expected.esc   the exact bytes expected on standard output
  expected_files/      files that must exist afterwards with exactly these bytes
  expected_files.esc/  the same, written with escapes

Files ending in .esc hold bytes written with C escapes (\\r \\n \\x1b \\\\ \\0);
their own line ends are ignored, so long outputs can be wrapped.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def decode_escapes(text):
    out = bytearray()
    i = 0
    text = text.replace("\r", "").replace("\n", "")
    simple = {"r": 13, "n": 10, "t": 9, "\\": 92, "0": 0, "e": 27, "\"": 34}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            if n in simple:
                out.append(simple[n])
                i += 2
                continue
            raise ValueError("unknown escape \\" + n)
        out += c.encode("latin-1")
        i += 1
    return bytes(out)


def read_case_bytes(case, name):
    raw = os.path.join(case, name)
    if os.path.exists(raw):
        with open(raw, "rb") as f:
            return f.read()
    esc = raw + ".esc"
    if os.path.exists(esc):
        with open(esc, "r", encoding="latin-1") as f:
            return decode_escapes(f.read())
    return None


def show(data):
    return repr(data)[2:-1]


def main():
    binary, case = sys.argv[1], os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as run_dir:
        files = os.path.join(case, "files")
        if os.path.isdir(files):
            shutil.copytree(files, run_dir, dirs_exist_ok=True)
        shutil.copy(os.path.join(case, "script.zqt"), os.path.join(run_dir, "SCRIPT.ZQT"))
        args = []
        if os.path.exists(os.path.join(case, "args")):
            with open(os.path.join(case, "args")) as f:
                args = [line.rstrip("\n") for line in f if line.strip()]
        stdin = read_case_bytes(case, "stdin") or b""
        command = [binary, "SCRIPT.ZQT"] + args
        if os.path.exists(os.path.join(case, "argv")):
            with open(os.path.join(case, "argv")) as f:
                command = [binary] + [line.rstrip("\n") for line in f if line.strip()]
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        env["ZQT_COM2"] = os.path.join(run_dir, "no-such-port")
        proc = subprocess.run(command, input=stdin, capture_output=True,
                              cwd=run_dir, timeout=50, env=env)
        expected = read_case_bytes(case, "expected")
        if expected is None:
            failures.append("the case has no expected output")
        elif proc.stdout != expected:
            failures.append("stdout differs\n  expected: %s\n  actual:   %s" % (show(expected), show(proc.stdout)))
        if proc.returncode != 0:
            failures.append("exit code %d, stderr: %s" % (proc.returncode, proc.stderr.decode(errors="replace")))
        for folder, escaped in (("expected_files", False), ("expected_files.esc", True)):
            root = os.path.join(case, folder)
            if not os.path.isdir(root):
                continue
            for name in sorted(os.listdir(root)):
                with open(os.path.join(root, name), "rb") as f:
                    want = decode_escapes(f.read().decode("latin-1")) if escaped else f.read()
                target = os.path.join(run_dir, name)
                if not os.path.exists(target):
                    failures.append("file %s was not written" % name)
                    continue
                with open(target, "rb") as f:
                    got = f.read()
                if got != want:
                    failures.append("file %s differs\n  expected: %s\n  actual:   %s" % (name, show(want), show(got)))
    if failures:
        print("FAIL %s" % os.path.basename(case))
        for failure in failures:
            print("  " + failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
