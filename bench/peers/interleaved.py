#!/usr/bin/env python3
"""Times commands in turns: the first, the second, ..., the first again, so
that a change of the machine's speed while they run (other work on the host
of a virtual machine slows a CPU by up to half, for seconds at a time) falls
on all of them alike. hyperfine runs each command's runs as one block, and a
block that meets such a spell makes a ratio that says nothing about the
programs.

    interleaved.py OUT.json RUNS WARMUP COMMAND [COMMAND ...]

Each COMMAND is one argument, split as a shell would split it (no shell
runs). Standard output goes to /dev/null. Writes OUT.json in hyperfine's
form (results: command, median, times in seconds; and cpu_median, the median
CPU time, user and system) and prints a line for each command.
"""
import json
import os
import shlex
import statistics
import sys
import time


def spawn_time(argv, devnull):
    """Runs argv; returns its wall time and its CPU time (user and system),
    in seconds."""
    began = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status, usage = os.wait4(pid, 0)
    took = time.perf_counter() - began
    if status != 0:
        raise SystemExit("interleaved: %s ended with status %d" % (" ".join(argv), status))
    return took, usage.ru_utime + usage.ru_stime


def interleave(commands, runs, warmup, cpu=None):
    """Times each argv of `commands` `runs` times, in turns, after `warmup`
    rounds; returns the wall times of each, in seconds (and appends their CPU
    times to the lists of `cpu`, when given)."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    times = [[] for _ in commands]
    for i in range(warmup + runs):
        for k, argv in enumerate(commands):
            took, used = spawn_time(argv, devnull)
            if i >= warmup:
                times[k].append(took)
                if cpu is not None:
                    cpu[k].append(used)
    os.close(devnull)
    return times


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    out, runs, warmup = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    commands = [shlex.split(c) for c in sys.argv[4:]]
    cpu = [[] for _ in commands]
    times = interleave(commands, runs, warmup, cpu)
    results = []
    for argv, values, used in zip(commands, times, cpu):
        median = statistics.median(values)
        results.append({"command": " ".join(argv), "median": median, "times": values,
                        "cpu_median": statistics.median(used)})
        print("%-45s median %8.2f ms  min %8.2f ms  CPU %8.2f ms" %
              (" ".join(argv)[-45:], median * 1e3, min(values) * 1e3, statistics.median(used) * 1e3),
              file=sys.stderr)
    with open(out, "w") as f:
        json.dump({"results": results}, f)


if __name__ == "__main__":
    main()
