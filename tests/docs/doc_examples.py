#!/usr/bin/env python3
"""Checks that every example in a document equals its golden case.

An example in the document is an HTML comment naming its case, followed by
fenced blocks up to the next example or heading:

    <!-- example: doc_hello -->
    ```zqt            the script (the case's script.zqt, byte for byte)
    ```keys           keystrokes on standard input (stdin / stdin.esc)
    ```file NAME      a file present before the run (files/NAME)
    ```command        the command line: zqt SCRIPT.ZQT and the case's args, or
                      zqt, options and SCRIPT.ZQT (the case's argv)
    ```output         standard output after the start-up lines (expected)
    ```written NAME   a file as the run leaves it (expected_files[.esc]/NAME)

All blocks but the script and the command are written with C escapes (\\r \\n \\x1b \\\\),
their own line ends ignored, as in the golden cases' .esc files. Every case
whose name starts with the document's prefix must be shown in the document,
so neither can go stale without the other.

Usage: doc_examples.py DOC CASES-DIR PREFIX
       doc_examples.py DOC CASES-DIR PREFIX --bless ZQT-BINARY
The second form writes each example's case from the document (the expected
output from running the binary) and prints every output block that differs;
review the new cases before committing them.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden"))
from run_case import decode_escapes, read_case_bytes  # noqa: E402

MARKER = re.compile(r"<!-- example: (\S+) -->")
FENCE = re.compile(r"^```(.*)$")
HEADER = re.compile(rb"^SCRIPT\.ZQT\r\nCompiling - First Pass \r\n\d+ line lables\r\n"
                    rb"Compiling - Second Pass \r\n(Loading script [^\r\n]*\r\n)?")


def parse(doc_text):
    """Returns {name: {block kind: text}} in document order."""
    examples = {}
    current = None
    lines = doc_text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        marker = MARKER.search(line)
        if marker:
            current = marker.group(1)
            if current in examples:
                raise SystemExit("example %s is shown twice" % current)
            examples[current] = {}
        elif line.startswith("#"):
            current = None
        else:
            fence = FENCE.match(line)
            if fence:
                body = []
                i += 1
                while i < len(lines) and lines[i] != "```":
                    body.append(lines[i])
                    i += 1
                if current is not None and fence.group(1):
                    kind = fence.group(1).strip()
                    if kind in examples[current]:
                        raise SystemExit("example %s has two %s blocks" % (current, kind))
                    examples[current][kind] = "\n".join(body) + "\n"
        i += 1
    return examples


def encode(data, break_after=b"\n"):
    """Bytes in the escape form of the document, a line break after each break_after byte."""
    out = []
    for index, byte in enumerate(data):
        ch = bytes([byte])
        if ch == b"\\":
            out.append("\\\\")
        elif ch == b"\r":
            out.append("\\r")
        elif ch == b"\n":
            out.append("\\n")
        elif ch == b"\t":
            out.append("\\t")
        elif ch == b" " and data[index:].strip(b" ") == b"":
            out.append("\\x20")  # a trailing blank would not survive editors
        elif byte < 0x20 or byte >= 0x7F:
            out.append("\\x%02x" % byte)
        else:
            out.append(ch.decode("latin-1"))
        if ch in break_after and index + 1 < len(data):
            out.append("\n")
    return "".join(out) + "\n"


def command_args(command):
    """The case's args file lines and argv file lines for a command line."""
    words = command.split()
    if words[0] != "zqt" or "SCRIPT.ZQT" not in words:
        raise SystemExit("a command block runs zqt on SCRIPT.ZQT: %r" % command)
    if words[1] == "SCRIPT.ZQT":
        return words[2:], None
    return [], words[1:]


def read_lines(path):
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def check(name, blocks, case):
    failures = []
    if not os.path.isdir(case):
        return ["there is no case %s" % case]
    if "zqt" not in blocks or "output" not in blocks:
        return ["it needs a zqt block and an output block"]
    with open(os.path.join(case, "script.zqt"), "rb") as f:
        if f.read() != blocks["zqt"].encode("latin-1"):
            failures.append("the script differs from script.zqt")
    keys = decode_escapes(blocks["keys"]) if "keys" in blocks else b""
    if keys != (read_case_bytes(case, "stdin") or b""):
        failures.append("the keys differ from the case's standard input")
    args, argv = command_args(blocks.get("command", "zqt SCRIPT.ZQT"))
    if (args, argv) != (read_lines(os.path.join(case, "args")) or [], read_lines(os.path.join(case, "argv"))):
        failures.append("the command line differs from the case's args or argv")
    shown_files = {kind[5:] for kind in blocks if kind.startswith("file ")}
    case_files = set(os.listdir(os.path.join(case, "files"))) if os.path.isdir(os.path.join(case, "files")) else set()
    if shown_files != case_files:
        failures.append("files shown %s, in the case %s" % (sorted(shown_files), sorted(case_files)))
    for kind, text in blocks.items():
        if kind.startswith("file "):
            path = os.path.join(case, "files", kind[5:])
            if os.path.exists(path):
                with open(path, "rb") as f:
                    if f.read() != decode_escapes(text):
                        failures.append("file %s differs" % kind[5:])
        elif kind.startswith("written "):
            want = read_case_bytes(os.path.join(case, "expected_files"), kind[8:])
            escaped = os.path.join(case, "expected_files.esc", kind[8:])
            if want is None and os.path.exists(escaped):
                with open(escaped, encoding="latin-1") as f:
                    want = decode_escapes(f.read())
            if want != decode_escapes(text):
                failures.append("written file %s differs from the case" % kind[8:])
        elif kind not in ("zqt", "keys", "command", "output"):
            failures.append("unknown block kind %r" % kind)
    expected = read_case_bytes(case, "expected") or b""
    header = HEADER.match(expected)
    if header is None:
        failures.append("the case's output does not begin with the start-up lines")
    elif decode_escapes(blocks["output"]) != expected[header.end():]:
        failures.append("the output differs from the case; the case's output reads\n" +
                        encode(expected[header.end():]))
    return failures


def bless(binary, name, blocks, case):
    """Writes the case from the document and the binary's output."""
    if os.path.isdir(case):
        shutil.rmtree(case)
    os.makedirs(case)
    with open(os.path.join(case, "script.zqt"), "wb") as f:
        f.write(blocks["zqt"].encode("latin-1"))
    if "keys" in blocks:
        with open(os.path.join(case, "stdin.esc"), "w") as f:
            f.write(blocks["keys"])
    args, argv = command_args(blocks.get("command", "zqt SCRIPT.ZQT"))
    for name, words in (("args", args), ("argv", argv)):
        if words:
            with open(os.path.join(case, name), "w") as f:
                f.write("".join(w + "\n" for w in words))
    with tempfile.TemporaryDirectory() as run_dir:
        for kind, text in blocks.items():
            if kind.startswith("file "):
                os.makedirs(os.path.join(case, "files"), exist_ok=True)
                for root in (os.path.join(case, "files"), run_dir):
                    with open(os.path.join(root, kind[5:]), "wb") as f:
                        f.write(decode_escapes(text))
        shutil.copy(os.path.join(case, "script.zqt"), os.path.join(run_dir, "SCRIPT.ZQT"))
        env = dict(os.environ)
        env["ZQT_COM2"] = os.path.join(run_dir, "no-such-port")
        proc = subprocess.run([os.path.abspath(binary)] + (argv or ["SCRIPT.ZQT"] + args),
                              input=decode_escapes(blocks.get("keys", "")),
                              capture_output=True, cwd=run_dir, timeout=50, env=env)
        with open(os.path.join(case, "expected.esc"), "w", encoding="latin-1") as f:
            f.write(encode(proc.stdout))
        for kind in blocks:
            if kind.startswith("written "):
                os.makedirs(os.path.join(case, "expected_files.esc"), exist_ok=True)
                with open(os.path.join(run_dir, kind[8:]), "rb") as src:
                    data = src.read()
                with open(os.path.join(case, "expected_files.esc", kind[8:]), "w", encoding="latin-1") as f:
                    f.write(encode(data))
                if data != decode_escapes(blocks[kind]):
                    print("%s: written %s reads\n%s" % (name, kind[8:], encode(data)))
    header = HEADER.match(proc.stdout)
    shown = encode(proc.stdout[header.end():] if header else proc.stdout)
    if decode_escapes(shown) != decode_escapes(blocks["output"]):
        print("%s: output reads\n%s" % (name, shown))


def main():
    doc, cases, prefix = sys.argv[1:4]
    with open(doc, encoding="latin-1") as f:
        examples = parse(f.read())
    failures = []
    for name, blocks in examples.items():
        if not name.startswith(prefix):
            failures.append("%s: an example's case name must begin with %s" % (name, prefix))
            continue
        case = os.path.join(cases, name)
        if len(sys.argv) > 5 and sys.argv[4] == "--bless":
            bless(sys.argv[5], name, blocks, case)
        failures += ["%s: %s" % (name, f) for f in check(name, blocks, case)]
    for case in sorted(os.listdir(cases)):
        if case.startswith(prefix) and case not in examples:
            failures.append("%s: the case is not shown in %s" % (case, os.path.basename(doc)))
    for failure in failures:
        print("FAIL " + failure)
    print("%d examples checked" % len(examples))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
