#!/usr/bin/env python3
"""The device conversation on a pseudo-terminal pair: zqt against Expect
(spawn -open), a Python os.read loop and pexpect, each the program on the
port's side while this script plays the device on the other, all on one CPU.

  bench/peers/conversation.py [ZQT-BINARY]     (default: build/zqt)

Workloads:
- reaction: the device sends a line, the program sends it back; the time
  from the device's write to the answer's last byte (median, p99);
- flood: 100,000 lines sent as fast as the pty takes them, each received
  and counted (lines/s, CPU per line, system calls per line by strace -c);
- idle: a receive that waits 3 s for a reply that does not come (voluntary
  context switches: the wake-ups, and CPU).

Writes the table into docs/performance.md between its conversation markers.
Needs expect, python3-pexpect (or pip's pexpect) and strace.
"""
import os
import pty
import re
import resource
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ZQT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "zqt"))
CPU = int(os.environ.get("CPU", "0"))
ROUNDS = int(os.environ.get("ROUNDS", "2000"))
FLOOD = int(os.environ.get("FLOOD", "100000"))
IDLE_S = 3

ZQT_ECHO = 'D$0 = ""\r\n.L\r\nV2\r\nG$0 = "QUIT".DONE\r\nXM,$0\r\nD$0 = ""\r\nG.L\r\n.DONE\r\nE\r\n'
ZQT_COUNT = ('D#1 = 0\r\nD$0 = ""\r\n.L\r\nV2\r\nG$0 = "QUIT".DONE\r\nD#1 = #1 + 1\r\nD$0 = ""\r\nG.L\r\n'
             '.DONE\r\nP#1\r\nE\r\n')
ZQT_IDLE = 'V2\r\nE\r\n'

# Expect reads the line, strips its end and answers or counts it.
EXPECT_HEAD = ('log_user 0\nset f [open [lindex $argv 0] r+]\nfconfigure $f -translation binary\n'
               'spawn -open $f\nset timeout 30\nmatch_max 100000\n')
EXPECT_ECHO = EXPECT_HEAD + ('while 1 {\n expect -re {([^\\r\\n]+)\\r\\n}\n set l $expect_out(1,string)\n'
                             ' if {$l eq "QUIT"} break\n send -- $l\n}\n')
EXPECT_COUNT = EXPECT_HEAD + ('set n 0\nwhile 1 {\n expect -re {([^\\r\\n]+)\\r\\n}\n'
                              ' if {$expect_out(1,string) eq "QUIT"} break\n incr n\n}\nputs $n\n')
EXPECT_IDLE = EXPECT_HEAD + 'set timeout %d\nexpect "NEVER"\n' % IDLE_S

PY_LOOP = r'''
import os, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
mode, buf, n = sys.argv[2], b"", 0
while True:
    chunk = os.read(fd, 65536)
    if not chunk:
        break
    buf += chunk
    *lines, buf = buf.split(b"\r\n")
    for line in lines:
        if line == b"QUIT":
            print(n)
            sys.exit(0)
        if mode == "echo":
            os.write(fd, line)
        else:
            n += 1
'''
PY_IDLE = ('import os, select, sys\nfd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n'
           'select.select([fd], [], [], %d)\n' % IDLE_S)
PEXPECT_LOOP = r'''
import os, sys
from pexpect import fdpexpect
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
p = fdpexpect.fdspawn(fd, timeout=30, maxread=65536)
mode, n = sys.argv[2], 0
while True:
    p.expect(b"\r\n")
    line = p.before.lstrip(b"\r\n")
    if line == b"QUIT":
        print(n)
        break
    if mode == "echo":
        p.send(line)
    else:
        n += 1
'''
PEXPECT_IDLE = ('import os, sys\nfrom pexpect import fdpexpect, TIMEOUT\nfd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n'
                'p = fdpexpect.fdspawn(fd, timeout=%d)\np.expect([b"NEVER", TIMEOUT])\n' % IDLE_S)


def peers(work, mode):
    """(name, argv) of each program for `mode` (echo, count, idle); the
    device path is appended."""
    files = {}
    for name, text in (("echo.zqt", ZQT_ECHO), ("count.zqt", ZQT_COUNT), ("idle.zqt", ZQT_IDLE),
                       ("echo.exp", EXPECT_ECHO), ("count.exp", EXPECT_COUNT), ("idle.exp", EXPECT_IDLE),
                       ("loop.py", PY_LOOP), ("idle.py", PY_IDLE), ("pexpect_loop.py", PEXPECT_LOOP),
                       ("pexpect_idle.py", PEXPECT_IDLE)):
        path = os.path.join(work, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        files[name] = path
    py = sys.executable
    zqt = [ZQT, "--crlf", "--rx-timeout", str(IDLE_S) if mode == "idle" else "30", files[mode + ".zqt"]]
    return [
        ("zqt --crlf", zqt, True),
        ("Expect 5.45", ["expect", files[mode + ".exp"]], False),
        ("Python os.read loop", [py, files["idle.py" if mode == "idle" else "loop.py"]] + ([] if mode == "idle" else [mode]), False),
        ("pexpect", [py, files["pexpect_idle.py" if mode == "idle" else "pexpect_loop.py"]] + ([] if mode == "idle" else [mode]), False),
    ]


class Device:
    """A pty pair: the program opens the slave by its path, this side plays
    the device on the master."""

    def __init__(self):
        self.master, slave = pty.openpty()
        tty.setraw(slave)
        self.path = os.ttyname(slave)
        self.slave = slave  # kept open, so the line stays up between the program's opens

    def close(self):
        os.close(self.master)
        os.close(self.slave)

    def read_exactly(self, count, timeout=10.0):
        got = b""
        end = time.monotonic() + timeout
        while len(got) < count:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                raise RuntimeError("no answer; got %r" % got)
            got += os.read(self.master, count - len(got))
        return got


def device_arg_argv(argv, device, is_zqt):
    if is_zqt:
        return argv
    # The scripts take the device path as their first argument.
    return argv[:2] + [device.path] + argv[2:]


def run_program(argv, is_zqt, device):
    env = dict(os.environ, ZQT_COM2=device.path)
    cwd = os.path.dirname(argv[-1]) if is_zqt else None
    return subprocess.Popen(device_arg_argv(argv, device, is_zqt), env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def reaction(argv, is_zqt):
    device = Device()
    proc = run_program(argv, is_zqt, device)
    time.sleep(0.3)  # let the program open the port
    times = []
    for i in range(ROUNDS):
        line = b"PING%06d" % i
        t0 = time.perf_counter()
        os.write(device.master, line + b"\r\n")
        got = device.read_exactly(len(line))
        times.append(time.perf_counter() - t0)
        if got != line:
            raise RuntimeError("%s answered %r to %r" % (argv[0], got, line))
    os.write(device.master, b"QUIT\r\n")
    proc.communicate(timeout=30)
    device.close()
    times.sort()
    return statistics.median(times), times[int(len(times) * 0.99) - 1]


def flood(argv, is_zqt, wrap=None):
    """Lines/s and CPU per line of the program (user + system), or with
    `wrap` (strace) just the run."""
    device = Device()
    cmd = device_arg_argv(argv, device, is_zqt)
    if wrap:
        cmd = wrap + cmd
    env = dict(os.environ, ZQT_COM2=device.path)
    cwd = os.path.dirname(argv[-1]) if is_zqt else None
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    time.sleep(0.3)
    data = b"".join(b"LINE%06d\r\n" % i for i in range(FLOOD)) + b"QUIT\r\n"
    t0 = time.perf_counter()
    view = memoryview(data)
    while view:
        n = os.write(device.master, view[:4096])
        view = view[n:]
    out, err = proc.communicate(timeout=300)
    elapsed = time.perf_counter() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    device.close()
    counted = int(re.findall(rb"\d+", out)[-1]) if re.findall(rb"\d+", out) else -1
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return counted, FLOOD / elapsed, cpu / FLOOD


def syscalls_per_line(argv, is_zqt, work):
    log = os.path.join(work, "calls.strace")
    flood(argv, is_zqt, wrap=["strace", "-c", "-f", "-o", log])
    total = 0
    for line in open(log):
        m = re.match(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s", line)
        if m and "total" not in line:
            total += int(m.group(1))
    return total / FLOOD


def idle(argv, is_zqt):
    device = Device()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = run_program(argv, is_zqt, device)
    proc.communicate(timeout=IDLE_S + 30)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    device.close()
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return after.ru_nvcsw - before.ru_nvcsw, cpu


def main():
    os.sched_setaffinity(0, {CPU})
    for tool in ("expect", "strace"):
        if not shutil.which(tool):
            sys.exit("conversation.py: %s is missing" % tool)
    work = tempfile.mkdtemp(prefix="zqt-conversation-")
    try:
        results = []
        echo, count, wait = peers(work, "echo"), peers(work, "count"), peers(work, "idle")
        for (name, argv, is_zqt), (_, count_argv, _), (_, idle_argv, _) in zip(echo, count, wait):
            median, p99 = reaction(argv, is_zqt)
            counted, rate, cpu = flood(count_argv, is_zqt)
            calls = syscalls_per_line(count_argv, is_zqt, work)
            wakeups, idle_cpu = idle(idle_argv, is_zqt)
            results.append((name, median, p99, counted, rate, cpu, calls, wakeups, idle_cpu))
            print("%-20s reaction %.3f/%.3f ms  flood %d lines %.0f/s %.2f us/line %.2f calls/line  idle %d "
                  "switches %.1f ms CPU" % (name, median * 1e3, p99 * 1e3, counted, rate, cpu * 1e6, calls, wakeups,
                                            idle_cpu * 1e3), file=sys.stderr)
    finally:
        shutil.rmtree(work, True)
    write_table(results)


def write_table(results):
    expect_row = results[1]
    lines = ["<!-- conversation: begin -->", "## The device conversation\n",
             "Measured by `bench/peers/conversation.py` on a pseudo-terminal pair, the program on the port's side,"
             " the bench playing the device, everything on CPU %d: %d round trips, a flood of %d lines, an idle"
             " wait of %d s. zqt runs with `--crlf`; Expect opens the port with `spawn -open`.\n"
             % (CPU, ROUNDS, FLOOD, IDLE_S),
             "| program | reaction median | reaction p99 | flood: lines received | lines/s | CPU per line |"
             " system calls per line | idle wait: wake-ups (voluntary switches) | idle CPU |",
             "|---|---|---|---|---|---|---|---|---|"]
    for name, median, p99, counted, rate, cpu, calls, wakeups, idle_cpu in results:
        lines.append("| %s | %.3f ms | %.3f ms | %d | %s | %.2f µs | %.3f | %d | %.1f ms |" %
                     (name, median * 1e3, p99 * 1e3, counted, format(int(rate), ","), cpu * 1e6, calls, wakeups,
                      idle_cpu * 1e3))
    z = results[0]
    lines.append("")
    lines.append("zqt against Expect in this run: reaction median %.2f x Expect's (goal: at most 1.25), p99 %.2f ms"
                 " (goal: at most 5 ms); flood %.2f x Expect's lines/s (goal: at least 0.8), %.2f system calls a"
                 " line (goal: at most 4). Wake-ups count every voluntary context switch of the run, start-up"
                 " included." % (z[1] / expect_row[1], z[2] * 1e3, z[4] / expect_row[4], z[6]))
    lines.append("<!-- conversation: end -->")
    section = "\n".join(lines) + "\n"
    path = os.path.join(ROOT, "docs", "performance.md")
    text = open(path).read()
    if "<!-- conversation: begin -->" in text:
        text = re.sub(r"<!-- conversation: begin -->.*<!-- conversation: end -->\n", lambda _: section, text,
                      flags=re.S)
    else:
        text = text.replace("## How it gets there", section + "\n## How it gets there", 1)
    with open(path, "w") as f:
        f.write(text)
    print(section)


if __name__ == "__main__":
    main()
