"""What a system test does when a program it drives is not installed: on a
developer's machine it is reported as skipped (ctest's SKIP_RETURN_CODE 77),
saying what to install; under CI (the environment variable CI set, as .ci/run
does) it fails, since a run that skipped the serial and terminal paths must
not pass for one that tested them."""
import os
import shutil
import subprocess
import sys

# The Debian package of each program.
PACKAGES = {"tmux": "tmux", "socat": "socat", "ser2net": "ser2net", "stty": "coreutils", "parallel": "parallel"}


def is_gnu_parallel():
    if shutil.which("parallel") is None:
        return False
    version = subprocess.run(["parallel", "--version"], capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
    return b"GNU parallel" in version.stdout


def missing(tools):
    """The tools of the list that are not there; "parallel" counts only as GNU parallel."""
    return [tool for tool in tools
            if (not is_gnu_parallel() if tool == "parallel" else shutil.which(tool) is None)]


def under_ci():
    return os.environ.get("CI", "").lower() not in ("", "0", "false", "no")


def require(*tools):
    """Returns when every tool is installed; otherwise ends the test: exit 77
    (skipped) outside CI, exit 1 (failed) under CI."""
    absent = missing(tools)
    if not absent:
        return
    packages = " ".join(sorted({PACKAGES.get(tool, tool) for tool in absent}))
    if under_ci():
        print("FAIL: not installed under CI: %s (apt-get install %s)" % (" ".join(absent), packages))
        sys.exit(1)
    print("SKIP: not installed: %s (apt-get install %s)" % (" ".join(absent), packages))
    sys.exit(77)
