#!/usr/bin/env python3
"""The benchmark corpus: each workload of bench/corpus/workloads/ as a zqt
script and the same work in Lua (run by `luajit -joff` and by `lua5.4`) and
Python, some also in C. Every program is first run once on fresh files and
must print exactly what the zqt script prints; then all of a workload's
programs are timed in turns (zqt, luajit, lua5.4, python3, C, zqt, ...), so
that a spell in which the host slows the CPU falls on all of them. Writes the
table, the page faults and the memory a line costs into docs/performance.md,
between its "corpus" marks.

    corpus.py ZQT-BINARY

Called by bench/corpus/run, which pins it to one CPU. Environment:
RUNS (timed rounds of a loop workload, default 10), STARTUP_RUNS (of a
start-up workload, default 100), ONLY (workloads whose names start with one
of these words, comma-separated: ONLY=calls,prints), NO_DOCS=1 (print the
table, leave docs/performance.md alone).
"""
import math
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
WORKLOADS_DIR = os.path.join(HERE, "workloads")
DOC = os.path.join(ROOT, "docs", "performance.md")

# name, what it does; options: zqt's options, the file on standard input,
# whether it is a start-up workload (many more, shorter runs).
WORKLOADS = [
    ("calls", "a subroutine call in the loop (`S.INC` ... `Q`), 1M", {}),
    ("prints_empty", "`P\"\"` in a loop, 1M", {}),
    ("prints_short", "`P\"UNIT \"`, `P#1`, `P\"\\R\\N\"` in a loop, 300k", {}),
    ("counters", "three counters in one loop, 2M", {}),
    ("nested", "nested loops, 1,000 x 2,000", {}),
    ("count_loop", "the counting loop of bench/peers, 10M", {}),
    ("chain_plus0", "the counting define with `+ 0` (`D#1 = #1 + 1 + 0`), 3M", {}),
    ("copy_before_test", "a copy `D#3 = #1` before the loop's test, 3M", {}),
    ("halving", "`D#3 = #1 + #2 / 2` and a counter, 2M", {}),
    ("string_loop", "the string loop of bench/peers, 1M", {}),
    ("test_concat", "the string loop tested against `\"ABCDEFGH\" + \"\"`, 1M", {}),
    ("text_3", "a 3-byte concatenation and its test, 1M", {}),
    ("text_50", "a 50-byte concatenation and a test of its length, 1M", {}),
    ("text_200", "a 200-byte concatenation and a test of its right copy, 1M", {}),
    ("copies", "left, middle and right copies (`$1L3`, `$1M2,3`, `$1R3`), 500k", {}),
    ("copy_registers", "two register-to-register copies of 20 bytes, 1M", {}),
    ("patterns", "a pattern test (`\"U#####\"`) on a changing text, 300k", {}),
    ("compare_texts", "two order comparisons of texts, 1M", {}),
    ("length_convert", "`C$1 = #1` and a length `[$1]`, 500k", {}),
    ("records_rmw", "record read-modify-write (`D$1 = A(#1)` ... `DA(#1) = $2`), 100k", {}),
    ("records_write", "record field writes (`DA(#1) = $2`), 100k", {}),
    ("distinct_200k", "200,000 distinct lines, each run once (defines, texts, branches, copies)", {}),
    ("station", "a test station: 3,000 prompts, records, a simulated device (`--crlf --port COM2=sim:`)",
     {"zqt_options": ["--crlf", "--port", "COM2=sim:station.sim"], "stdin": "UNITS.TXT"}),
    ("startup_end", "start-up: a script of one `E`", {"startup": True}),
    ("startup_hello", "start-up: examples/hello.zqt", {"startup": True}),
    ("startup_menu", "start-up: a menu screen, a record file, a subroutine", {"startup": True}),
]

PEERS = ["luajit -joff", "lua5.4", "python3", "C"]
INTERPRETERS = ["luajit -joff", "lua5.4", "python3"]


def make_inputs(work):
    """Writes the generated workloads and the files the workloads read."""
    make_distinct_lines(work, 200000)
    make_startup_files(work)
    with open(os.path.join(work, "UNITS.TXT"), "w") as f:
        for i in range(3000):
            # Every seventh entry is no unit number; a unit whose number ends
            # in 9 runs hot.
            f.write("X%d\n" % i if i % 7 == 3 else "U%05d\n" % (10000 + i * 13))
        f.write("END\n")


def make_startup_files(work):
    """The files that the start-up workloads read (bench/startup_sections
    runs them too)."""
    with open(os.path.join(work, "MENU.DAT"), "wb") as f:
        for text in (b"SMITH", b"LINE 3", b"", b"CAL 2026-11"):
            f.write(text.ljust(20, b"\0"))


def fresh_files(work):
    """The files that the workloads change, as a first run finds them."""
    with open(os.path.join(work, "REC.DAT"), "wb") as f:
        f.write(bytes(100000 * 40))
    log = os.path.join(work, "STATION.LOG")
    if os.path.exists(log):
        os.remove(log)


# The lines of the distinct-lines workload, in turn: zqt's, Lua's and
# Python's form, and the number {k} that line {i} holds.
DISTINCT_SHAPES = [
    ("D#1 = #1 + {k}", "n1 = n1 + {k}", "n1 = n1 + {k}", lambda i: i % 97 + 1),
    ("D$1 = \"UNIT {i}\"", "s1 = \"UNIT {i}\"", "s1 = \"UNIT {i}\"", lambda i: 0),
    ("D$2 = $1 + \"-{k}\"", "s2 = s1 .. \"-{k}\"", "s2 = s1 + \"-{k}\"", lambda i: i % 1000),
    ("G#1 > {k}.NEVER", "if n1 > {k} then error(\"never\") end", "if n1 > {k}: raise SystemExit(\"never\")",
     lambda i: i + 50000000),
    ("D$3 = $2 L{k}", "s3 = sub(s2, 1, {k})", "s3 = s2[:{k}]", lambda i: i % 9 + 1),
    ("G$3 = \"Z{i}\".NEVER", "if s3 == \"Z{i}\" then error(\"never\") end",
     "if s3 == \"Z{i}\": raise SystemExit(\"never\")", lambda i: 0),
    ("D#2 = #1 + {k}", "n2 = n1 + {k}", "n2 = n1 + {k}", lambda i: i % 50),
    ("D$4 = $2 R{k}", "s4 = sub(s2, -{k})", "s4 = s2[-{k}:]", lambda i: i % 5 + 1),
]


def make_distinct_lines(work, count):
    """count distinct lines, each run once, as zqt, Lua and Python. Lua and
    Python get them in functions of 5,000 lines each (LuaJIT holds at most
    65,536 constants in a function), the registers as their locals, handed
    from one function to the next."""
    zqt, lua, py = [], [], []
    for i in range(count):
        shape = DISTINCT_SHAPES[i % len(DISTINCT_SHAPES)]
        k = shape[3](i)
        for lines, form in zip((zqt, lua, py), shape[:3]):
            lines.append(form.format(i=i, k=k))
    with open(os.path.join(work, "distinct_200k.zqt"), "w", newline="") as f:
        f.write("Z %d distinct lines, each run once.\r\n" % count)
        f.write("\r\n".join(zqt))
        f.write("\r\nP\"RESULT \"\r\nP#1\r\nP\" \"\r\nP#2\r\nP\" \"\r\nP$3\r\nP\" \"\r\nP$4\r\nP\"\\R\\N\"\r\nE\r\n"
                ".NEVER\r\nP\"NEVER\"\r\nE\r\n")
    chunk = 5000
    state = "n1, n2, s1, s2, s3, s4"
    with open(os.path.join(work, "distinct_200k.lua"), "w") as f:
        f.write("local sub = string.sub\nlocal parts = {}\n")
        for start in range(0, count, chunk):
            f.write("parts[#parts + 1] = function(%s)\n" % state)
            f.write("\n".join("  " + line for line in lua[start:start + chunk]))
            f.write("\n  return %s\nend\n" % state)
        f.write("local function main()\n  local %s = 0, 0, \"\", \"\", \"\", \"\"\n" % state)
        f.write("  for i = 1, #parts do\n    %s = parts[i](%s)\n  end\n" % (state, state))
        f.write("  io.write(string.format(\"RESULT %d %d %s %s\\r\\n\", n1, n2, s3, s4))\nend\nmain()\n")
    with open(os.path.join(work, "distinct_200k.py"), "w") as f:
        f.write("import sys\n\nparts = []\n\n")
        for start in range(0, count, chunk):
            f.write("\ndef part(%s):\n" % state)
            f.write("\n".join("    " + line for line in py[start:start + chunk]))
            f.write("\n    return %s\n\n\nparts.append(part)\n" % state)
        f.write("\n\ndef main():\n    %s = 0, 0, \"\", \"\", \"\", \"\"\n" % state)
        f.write("    for part in parts:\n        %s = part(%s)\n" % (state, state))
        f.write("    sys.stdout.write(\"RESULT %d %d %s %s\\r\\n\" % (n1, n2, s3, s4))\n\n\nmain()\n")


def commands(name, options, zqt, python, work):
    """The workload's programs: zqt's, then each peer's that exists."""
    zqt_argv = [zqt] + options.get("zqt_options", []) + [name + ".zqt"]
    found = {"zqt": zqt_argv}
    if os.path.exists(os.path.join(work, name + ".lua")):
        found["luajit -joff"] = ["luajit", "-joff", name + ".lua"]
        found["lua5.4"] = ["lua5.4", name + ".lua"]
    if os.path.exists(os.path.join(work, name + ".py")):
        found["python3"] = [python, name + ".py"]
    if os.path.exists(os.path.join(work, name + "_c")):
        found["C"] = ["./" + name + "_c"]
    return found


def spawn(argv, work, stdin_name, stdout_fd):
    """Runs argv in `work`; returns its wall time, its CPU time (user and
    system) and its exit status."""
    stdin = os.open(os.path.join(work, stdin_name) if stdin_name else os.devnull, os.O_RDONLY)
    began = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, stdout_fd, 1)])
    _, status, usage = os.wait4(pid, 0)
    took = time.perf_counter() - began
    os.close(stdin)
    return took, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def output_of(argv, work, stdin_name):
    """What argv prints on a fresh set of files."""
    fresh_files(work)
    stdin = open(os.path.join(work, stdin_name) if stdin_name else os.devnull, "rb")
    done = subprocess.run(argv, cwd=work, stdin=stdin, capture_output=True)
    stdin.close()
    if done.returncode != 0:
        raise SystemExit("corpus: %s ended with status %d: %s" %
                         (" ".join(argv), done.returncode, done.stderr.decode(errors="replace")[-500:]))
    return done.stdout


def check(name, programs, options, work):
    """Every program of the workload prints what zqt prints (its start-up
    lines left out), and zqt's output ends with its result."""
    stdin_name = options.get("stdin")
    zqt_argv = programs["zqt"]
    expected = output_of(zqt_argv[:1] + ["-q"] + zqt_argv[1:], work, stdin_name)
    last = expected.rstrip(b"\r\n").rsplit(b"\n", 1)[-1]
    if not options.get("startup") and not last.startswith(b"RESULT "):
        raise SystemExit("corpus: %s: zqt printed no result: %r" % (name, expected[-200:]))
    for peer, argv in programs.items():
        if peer == "zqt":
            continue
        got = output_of(argv, work, stdin_name)
        if got != expected:
            raise SystemExit("corpus: %s: %s prints %r ... %r, zqt %r ... %r" %
                             (name, peer, got[:80], got[-80:], expected[:80], expected[-80:]))
    return last.decode(errors="replace")[-60:]


def time_in_turns(programs, options, work, runs, warmup):
    """The median wall time and the median CPU time of each program, the
    programs run one after the other, round after round."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    fresh_files(work)
    times = {peer: [] for peer in programs}
    cpu = {peer: [] for peer in programs}
    for i in range(warmup + runs):
        for peer, argv in programs.items():
            took, used, status = spawn(argv, work, options.get("stdin"), devnull)
            if status != 0:
                raise SystemExit("corpus: %s ended with status %d" % (" ".join(argv), status))
            if i >= warmup:
                times[peer].append(took)
                cpu[peer].append(used)
    os.close(devnull)
    return ({peer: statistics.median(values) for peer, values in times.items()},
            {peer: statistics.median(values) for peer, values in cpu.items()})


def page_faults(argv, work, stdin_name, repeat=3):
    """The median page faults of argv's runs (perf stat), or None."""
    if shutil.which("perf") is None:
        return None
    counts = []
    for _ in range(repeat):
        out = os.path.join(work, "faults.txt")
        stdin = open(os.path.join(work, stdin_name) if stdin_name else os.devnull, "rb")
        subprocess.run(["perf", "stat", "-x,", "-e", "page-faults", "-o", out, "--"] + argv, cwd=work,
                       stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        stdin.close()
        for line in open(out):
            fields = line.split(",")
            if len(fields) > 2 and fields[2].startswith("page-faults") and fields[0].isdigit():
                counts.append(int(fields[0]))
    return int(statistics.median(counts)) if counts else None


def ms(t):
    return "%.1f" % (t * 1000) if t < 10 else "%.0f" % (t * 1000)


def ratio_cell(peer_time, zqt_time):
    return "%.2f" % (peer_time / zqt_time) if peer_time else ""


def fastest_interpreter(medians):
    times = [medians[p] for p in INTERPRETERS if p in medians]
    return min(times) if times else None


def table_rows(results):
    """One markdown row a workload: the wall-time medians, zqt's ratio
    against each peer, and against the fastest interpreter by wall time and
    by CPU time."""
    rows = {}
    for name, what, medians, cpu in results:
        z = medians["zqt"]
        cells = ["`%s`" % name, what, ms(z)]
        cells += [ms(medians[p]) if p in medians else "" for p in PEERS]
        cells += [ratio_cell(medians.get(p), z) for p in PEERS]
        cells.append(ratio_cell(fastest_interpreter(medians), z))
        cells.append(ratio_cell(fastest_interpreter(cpu), cpu["zqt"]))
        rows[name] = "| " + " | ".join(cells) + " |"
    return rows


HEADER = ("| workload | what | zqt ms | luajit -joff ms | lua5.4 ms | python3 ms | C ms | vs luajit -joff | vs lua5.4 "
          "| vs python3 | vs C | vs fastest interpreter | same, CPU time |")
RULE = "|" + "---|" * 13


def old_rows(text):
    """The rows of the table of times that the document holds now, by
    workload."""
    rows = {}
    for line in text.split("### Page faults")[0].splitlines():
        m = re.match(r"\| `([a-z0-9_]+)` \|", line)
        if m:
            rows[m.group(1)] = line
    return rows


def geometric_summary(rows):
    """The geometric means of the last two columns, and how many workloads
    zqt runs slower than the fastest interpreter."""
    columns = ([], [])
    for line in rows:
        cells = [c.strip() for c in line.strip("|").split("|")]
        for ratios, cell in zip(columns, cells[-2:]):
            if cell:
                ratios.append(float(cell))
    if not columns[0]:
        return ""
    gm = [math.exp(sum(math.log(r) for r in ratios) / len(ratios)) for ratios in columns]
    return ("Against the fastest interpreter of each workload, over %d workloads: geometric mean %.2f by wall time"
            " (%d workloads below 1, zqt slower), %.2f by CPU time (%d below 1)." %
            (len(columns[0]), gm[0], sum(1 for r in columns[0] if r < 1), gm[1],
             sum(1 for r in columns[1] if r < 1)))


def machine(python):
    cpu = "unknown"
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break

    def first_line(argv):
        try:
            done = subprocess.run(argv, capture_output=True, text=True)
            return (done.stdout or done.stderr).strip().splitlines()[0]
        except Exception:
            return "?"

    return "%s, %d logical cores; Linux %s; %s; %s; %s (%s); load average %s at the end" % (
        cpu, os.cpu_count(), platform.release(), first_line(["luajit", "-v"]), first_line(["lua5.4", "-v"]),
        first_line([python, "--version"]), python, open("/proc/loadavg").read().split()[0])


def line_memory(zqt):
    script = os.path.join(ROOT, "bench", "line_memory")
    done = subprocess.run([script, zqt], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else "bench/line_memory failed: " + done.stderr.strip()


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    zqt = os.path.realpath(sys.argv[1])
    python = os.environ.get("PYTHON") or sys.executable
    runs = int(os.environ.get("RUNS", "10"))
    startup_runs = int(os.environ.get("STARTUP_RUNS", "100"))
    only = [w for w in os.environ.get("ONLY", "").split(",") if w]
    chosen = [w for w in WORKLOADS if not only or any(w[0].startswith(o) for o in only)]
    if not chosen:
        raise SystemExit("corpus: no workload starts with %s" % ", ".join(only))

    results, faults = [], {}
    with tempfile.TemporaryDirectory() as work:
        for entry in os.listdir(WORKLOADS_DIR):
            if entry.endswith((".zqt", ".lua", ".py", ".sim")):
                shutil.copy(os.path.join(WORKLOADS_DIR, entry), work)
            elif entry.endswith(".c"):
                subprocess.run(["cc", "-O2", "-o", os.path.join(work, entry[:-2] + "_c"),
                                os.path.join(WORKLOADS_DIR, entry)], check=True)
        make_inputs(work)
        subprocess.run(["sync"])
        os.chdir(work)  # the programs name their files relative to it
        for name, what, options in chosen:
            programs = commands(name, options, zqt, python, work)
            result = check(name, programs, options, work)
            startup = options.get("startup", False)
            medians, cpu = time_in_turns(programs, options, work, startup_runs if startup else runs,
                                         20 if startup else 2)
            results.append((name, what, medians, cpu))
            print("%-18s %s   (%s)" % (name, "  ".join("%s %s ms" % (p, ms(t)) for p, t in medians.items()), result),
                  file=sys.stderr)
            if startup or name == "distinct_200k":
                faults[name] = {peer: page_faults(argv, work, options.get("stdin"))
                                for peer, argv in programs.items()}
    rows = table_rows(results)
    fault_lines = ["| `%s` | %s |" % (name, " | ".join(str(counts.get(p) or "") for p in ["zqt"] + INTERPRETERS))
                   for name, counts in faults.items()]
    memory = line_memory(zqt) if not only or "memory" in only else None

    if os.environ.get("NO_DOCS"):
        print("\n".join([HEADER, RULE] + list(rows.values()) + fault_lines + [memory or ""]))
        return
    text = open(DOC).read() if os.path.exists(DOC) else "# Performance\n"
    section = re.search(r"<!-- corpus: begin -->.*?<!-- corpus: end -->\n", text, re.S)
    old = section.group(0) if section else ""
    merged = old_rows(old)
    merged.update(rows)
    order = [w[0] for w in WORKLOADS]
    all_rows = [merged[n] for n in order if n in merged]
    old_faults = {m.group(1): m.group(0) for m in re.finditer(r"^\| `([a-z0-9_]+)` \| \d[^\n]*$",
                                                              old.split("### Page faults")[-1] if old else "", re.M)}
    for line in fault_lines:
        old_faults[re.match(r"\| `([a-z0-9_]+)`", line).group(1)] = line
    if memory is None:
        m = re.search(r"^\s*(lines \d+:.*)$", old, re.M)
        memory = m.group(1) if m else ""
    intro = ("`bench/corpus/run [ZQT-BINARY]` (default build/zqt) runs the workloads of bench/corpus/workloads/:"
           " each a zqt script, the same work in Lua (run by `luajit -joff` and `lua5.4`, the work as locals in a"
           " function) and in Python, the record workloads also in C. Each program is first run once on fresh files"
           " and must print exactly what the zqt script prints (zqt's with `-q`); then a workload's programs run in"
           " turns, one after the other, on one CPU (taskset): %s rounds after 2 of warm-up, %s after 20 for the"
           " start-up workloads. Standard output goes to /dev/null, zqt runs without options but those a workload"
           " needs. Times are medians in ms; a ratio is the peer's median over zqt's, above 1 zqt is faster."
           " `ONLY=calls,prints bench/corpus/run` runs the workloads whose names start with those words and"
           " replaces only their rows." % (runs, startup_runs))
    if only:  # the rows kept were measured as the paragraph says
        kept_intro = [line for line in old.splitlines() if line.startswith("`bench/corpus/run")]
        intro = kept_intro[0] if kept_intro else intro
    out = ["<!-- corpus: begin -->", "## The corpus", "", intro, "",
           HEADER, RULE] + all_rows + ["", geometric_summary(all_rows), "",
                                      "### Page faults", "",
                                      "`perf stat -e page-faults`, the median of 3 runs:", "",
                                      "| workload | zqt | luajit -joff | lua5.4 | python3 |", "|---|---|---|---|---|"]
    out += [old_faults[n] for n in order if n in old_faults]
    out += ["", "### Memory a line costs", "",
            "`bench/line_memory` on a mixed program of 1,000,000 distinct lines that all run (numeric and text"
            " defines, copies, concatenations, branches not taken), against the same program ended before its"
            " first line:", "", "    " + memory, "",
            "Machine: " + machine(python) + ".", "<!-- corpus: end -->", ""]
    block = "\n".join(out)
    if section:
        text = text.replace(old, block)
    else:
        text = text.rstrip("\n") + "\n\n" + block
    with open(DOC, "w") as f:
        f.write(text)
    print("\n".join([HEADER, RULE] + all_rows))


if __name__ == "__main__":
    main()
