#!/usr/bin/env python3
"""--check finds nothing in scripts that run well.

Every script of examples/ and every golden case whose run ends normally
(exit status 0, and no error or warning diagnostic on standard
error) must give no finding at all and exit 0. The few cases below end
normally only because a faulty line never runs the way that fails (a false
condition before a label that no label line defines, say): --check must find
their faults.

Usage: check_clean_scripts_test.py ZQT_BINARY
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CASES = os.path.join(ROOT, "tests", "golden", "cases")
sys.path.insert(0, os.path.join(ROOT, "tests", "golden"))
import run_case  # noqa: E402

# Cases that end normally although they hold a fault that --check reports.
FAULTY_BUT_ENDING = {
    # Branches and calls to a label no label line defines, whose conditions
    # are false in this run, and a branch whose blank makes it never taken.
    "stmt_false_condition_missing_label_continues",
    # A label defined twice: the branch goes to the first one, as the case
    # shows.
    "stmt_branch_duplicate_labels_first_wins",
    # Lines after an end, a branch or a return that no run reaches: they show
    # that nothing there runs.
    "end_with_line_end",
    "ctrl_z_at_line_start",
    "stmt_goto_out_of_subroutine_keeps_return_point",
    "stmt_return_forms",
    # A pattern compared with <>, which compares it as plain characters (the
    # language reference shows it).
    "stmt_condition_patterns",
    "doc_conditions_patterns",
    # A convert with a blank after C, which does nothing.
    "stmt_convert_blank_after_letter_does_nothing",
    "stmt_convert_examples",
}


def ends_normally(binary, case):
    """Runs the case as run_case.py does."""
    steps = run_case.read_lines(case, "device")
    device = run_case.Device(steps) if steps is not None else None
    with tempfile.TemporaryDirectory() as run_dir:
        files = os.path.join(case, "files")
        if os.path.isdir(files):
            shutil.copytree(files, run_dir, dirs_exist_ok=True)
        shutil.copy(os.path.join(case, "script.zqt"), os.path.join(run_dir, "SCRIPT.ZQT"))
        options = run_case.read_lines(case, "options") or []
        if "--check" in options:
            return False  # a case of the check itself
        argv = run_case.read_lines(case, "argv")
        if argv is not None:
            return False  # not a run of its script
        command = [binary] + options + ["SCRIPT.ZQT"] + (run_case.read_lines(case, "args") or [])
        env = dict(os.environ)
        env["ZQT_COM2"] = device.path if device else os.path.join(run_dir, "no-such-port")
        try:
            proc = subprocess.run(command, input=run_case.read_case_bytes(case, "stdin") or b"",
                                  capture_output=True, cwd=run_dir, timeout=50, env=env)
        finally:
            if device:
                device.close()
    stderr = proc.stderr.decode("latin-1")
    return proc.returncode == 0 and ": error: " not in stderr and ": warning: " not in stderr


def check(binary, script):
    proc = subprocess.run([binary, "--check", script], capture_output=True, timeout=50)
    return proc.returncode, proc.stdout, proc.stderr.decode("latin-1")


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    checked = 0
    scripts = [os.path.join(ROOT, "examples", name)
               for name in sorted(os.listdir(os.path.join(ROOT, "examples"))) if name.endswith(".zqt")]
    for name in sorted(os.listdir(CASES)):
        case = os.path.join(CASES, name)
        if name in FAULTY_BUT_ENDING:
            status, _, stderr = check(binary, os.path.join(case, "script.zqt"))
            if not stderr:
                failures.append("%s: --check no longer finds its faults (status %d)" % (name, status))
        elif ends_normally(binary, case):
            scripts.append(os.path.join(case, "script.zqt"))
    for script in scripts:
        status, stdout, stderr = check(binary, script)
        checked += 1
        if status != 0 or stdout or stderr:
            failures.append("%s: status %d, stdout %r, findings:\n%s" % (script, status, stdout, stderr))
    if checked == 0:
        failures.append("no script was found to check")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
