#!/usr/bin/env python3
"""Start-up of zqt against a dynamically linked C program that prints one
line, with the runs interleaved: zqt, C, zqt, C, ... so that a change of the
machine's load between two blocks of runs cannot favour either. Prints the
median and the 10th percentile of each and the ratio C/zqt (goal: >= 0.8).

    bench/peers/startup.py [ZQT-BINARY] [RUNS]   (default: build/zqt, 1000)

Needs a C compiler (cc). Runs every command on the last CPU (CPU= another) where
the system lets it choose.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from interleaved import interleave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def main():
    zqt = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "zqt"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    if hasattr(os, "sched_setaffinity"):
        os.sched_setaffinity(0, {int(os.environ.get("CPU", os.cpu_count() - 1))})
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(HERE, "hello.zqt"), work)
        hello_c = os.path.join(work, "hello_c")
        subprocess.run(["cc", "-O2", "-o", hello_c, os.path.join(HERE, "hello.c")], check=True)
        os.chdir(work)
        commands = {"C program": [hello_c], "zqt": [zqt, "hello.zqt"]}
        # The first 20 rounds warm the caches.
        times = dict(zip(commands, interleave(list(commands.values()), runs, 20)))
    for name, values in times.items():
        values.sort()
        print("%-10s median %.2f ms, 10th percentile %.2f ms" %
              (name, statistics.median(values) * 1e3, values[len(values) // 10] * 1e3))
    c, z = statistics.median(times["C program"]), statistics.median(times["zqt"])
    print("C/zqt %.2f (goal: at least 0.8), %d interleaved runs each; load average %s" %
          (c / z, runs, open("/proc/loadavg").read().split()[0]))


if __name__ == "__main__":
    main()
