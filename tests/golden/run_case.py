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
  options              options, one per line, given before the script name
  expected_stderr | expected_stderr.esc   the exact bytes expected on standard error
  expected_status      the exit status of the run (default 0); a run given
                       --no-status must exit 0 (--check runs exit with it
                       whatever is given)
  masked               names of expected files (and "stderr"), one per line, whose
                       lines start with a time in milliseconds: the times, and
                       dates with times (2026-12-17T19:44:54.120Z), are not
                       compared
  In expected_stderr and expected files, {RUN_DIR} stands for the directory
  the case runs in, {DEVICE} for the device's path, {VERSION} for what
  zqt --version names and {EXTRA} for the options the second run adds (see
  below), each followed by a blank.
  device               a device on a pseudo-terminal that COM2 names: lines
                       "expect TEXT" (wait until the program sent TEXT) and
                       "send TEXT" (send it to the program), TEXT with escapes

Every case runs twice: as it is, and again with --no-status --trace --log FILE
before its options (only --no-status when the case has a log of its own), which
must not change standard output or any file.

Files ending in .esc hold bytes written with C escapes (\\r \\n \\x1b \\\\ \\0);
their own line ends are ignored, so long outputs can be wrapped.
"""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time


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


def read_lines(case, name):
    path = os.path.join(case, name)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def mask_times(data):
    data = re.sub(rb"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?Z", b"DATE", data)
    return re.sub(rb"(?m)^ *[0-9]+ ", b"MS ", data)


def version_of(binary):
    words = subprocess.run([binary, "--version"], capture_output=True, timeout=10).stdout.split()
    return words[1] if len(words) > 1 else b""


class Device:
    """Plays the device side of a pseudo-terminal pair from a case's script."""

    def __init__(self, steps):
        self.master, self.slave = os.openpty()  # neither is inherited by the program
        self.path = os.ttyname(self.slave)
        self.steps = steps
        self.failure = None
        self.thread = threading.Thread(target=self.play, daemon=True)
        self.thread.start()

    def play(self):
        seen = b""
        for step in self.steps:
            verb, _, text = step.partition(" ")
            data = decode_escapes(text)
            if verb == "send":
                os.write(self.master, data)
                continue
            deadline = time.monotonic() + 30
            while data not in seen:
                left = deadline - time.monotonic()
                if left <= 0:
                    self.failure = "the device never got %s (got %s)" % (show(data), show(seen))
                    return
                ready, _, _ = select.select([self.master], [], [], left)
                if ready:
                    try:
                        seen += os.read(self.master, 4096)
                    except OSError:
                        time.sleep(0.01)
            seen = seen[seen.index(data) + len(data):]

    def close(self):
        self.thread.join(timeout=35)
        os.close(self.master)
        os.close(self.slave)


def run_once(binary, case, extra_options, failures, label):
    steps = read_lines(case, "device")
    device = Device(steps) if steps is not None else None
    with tempfile.TemporaryDirectory() as run_dir:
        files = os.path.join(case, "files")
        if os.path.isdir(files):
            shutil.copytree(files, run_dir, dirs_exist_ok=True)
        shutil.copy(os.path.join(case, "script.zqt"), os.path.join(run_dir, "SCRIPT.ZQT"))
        args = read_lines(case, "args") or []
        options = extra_options + (read_lines(case, "options") or [])
        stdin = read_case_bytes(case, "stdin") or b""
        command = [binary] + options + ["SCRIPT.ZQT"] + args
        argv = read_lines(case, "argv")
        if argv is not None:
            command = [binary] + options + argv
        env = dict(os.environ)
        env.pop("ZQT_COM2", None)
        env["ZQT_COM2"] = device.path if device else os.path.join(run_dir, "no-such-port")
        try:
            proc = subprocess.run(command, input=stdin, capture_output=True,
                                  cwd=run_dir, timeout=50, env=env)
        finally:
            if device:
                device.close()
        if device and device.failure:
            failures.append(label + device.failure)
        masked = read_lines(case, "masked") or []

        def expand(data):
            if b"{VERSION}" in data:
                data = data.replace(b"{VERSION}", version_of(binary))
            data = data.replace(b"{EXTRA}", b"".join(option.encode() + b" " for option in extra_options))
            data = data.replace(b"{RUN_DIR}", run_dir.encode())
            return data.replace(b"{DEVICE}", device.path.encode() if device else b"")

        expected = read_case_bytes(case, "expected")
        if expected is None:
            failures.append("the case has no expected output")
        elif proc.stdout != expected:
            failures.append(label + "stdout differs\n  expected: %s\n  actual:   %s" % (show(expected), show(proc.stdout)))
        # --check runs nothing: its status says what it found, with or
        # without --no-status. Otherwise the last of --status and
        # --no-status decides.
        said = [word for word in command if word in ("--status", "--no-status")]
        if "--check" in command or not said or said[-1] == "--status":
            want = int((read_lines(case, "expected_status") or ["0"])[0])
        else:
            want = 0
        if proc.returncode != want:
            failures.append(label + "exit status %d, not %d; stderr: %s"
                            % (proc.returncode, want, proc.stderr.decode(errors="replace")))
        expected_stderr = read_case_bytes(case, "expected_stderr")
        if expected_stderr is not None and not extra_options:
            expected_stderr = expand(expected_stderr)
            got = proc.stderr
            if "stderr" in masked:
                got, expected_stderr = mask_times(got), mask_times(expected_stderr)
            if got != expected_stderr:
                failures.append("stderr differs\n  expected: %s\n  actual:   %s" % (show(expected_stderr), show(got)))
        for folder, escaped in (("expected_files", False), ("expected_files.esc", True)):
            root = os.path.join(case, folder)
            if not os.path.isdir(root):
                continue
            for name in sorted(os.listdir(root)):
                with open(os.path.join(root, name), "rb") as f:
                    want = decode_escapes(f.read().decode("latin-1")) if escaped else f.read()
                target = os.path.join(run_dir, name)
                if not os.path.exists(target):
                    failures.append(label + "file %s was not written" % name)
                    continue
                with open(target, "rb") as f:
                    got = f.read()
                want = expand(want)
                if name in masked:
                    got, want = mask_times(got), mask_times(want)
                if got != want:
                    failures.append(label + "file %s differs\n  expected: %s\n  actual:   %s" % (name, show(want), show(got)))


def main():
    binary, case = sys.argv[1], os.path.abspath(sys.argv[2])
    failures = []
    run_once(binary, case, [], failures, "")
    # Every option that adds output elsewhere leaves standard output and the
    # files alone.
    with tempfile.TemporaryDirectory() as log_dir:
        log = os.path.join(log_dir, "run.log")
        # A case's own log is compared: --trace would add to it.
        extra = ["--no-status"]
        if "--log" not in (read_lines(case, "options") or []):
            extra += ["--trace", "--log", log]
        run_once(binary, case, extra, failures, "with %s: " % " ".join(extra[:3]))
        # Without a script there is no run: the log is not even created.
        argv = read_lines(case, "argv")
        script_named = argv is None or any(not word.startswith("--") for word in argv)
        if "--log" in extra and script_named and not os.path.exists(log):
            failures.append("with --log: no log was written")
        if "--log" in extra and not script_named and os.path.exists(log):
            failures.append("with --log: a log was created for a run without a script")
    if failures:
        print("FAIL %s" % os.path.basename(case))
        for failure in failures:
            print("  " + failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
