#!/usr/bin/env python3
"""The README leads a new user to no file that is not there and to no test
run that lacks a package:

- every path of the checkout it names (`examples/dial.zqt`, a link to
  docs/serial.md, `tests/golden/cases/doc_*`) exists with that spelling, and a
  bare file name (`DIAL.CMD`) is spelt as the file of that name in examples/;
- the line before the test command installs every package the tests need:
  GoogleTest, groff and the package of each program the system tests drive.

Usage: readme_test.py SOURCE-DIR
"""
import glob
import os
import re
import sys
import unittest

SOURCE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "system"))
import needed_tools  # noqa: E402

# Packages every Debian system has: the README need not name them.
ESSENTIAL = {"coreutils"}
# What the build of the tests needs besides the programs the system tests run.
BUILD_PACKAGES = {"python3", "libgtest-dev", "libgmock-dev", "groff-base"}


def readme():
    with open(os.path.join(SOURCE, "README.md")) as f:
        return f.read()


def named_paths(text):
    """The words in backquotes and the link targets that start at a folder or
    file of the checkout's top level."""
    top = set(os.listdir(SOURCE)) - {"build", ".git"}
    words = [w for quoted in re.findall(r"`([^`\n]+)`", text) for w in quoted.split()]
    words += re.findall(r"\]\(([^)\s#]+)", text)
    paths = set()
    for word in words:
        word = word.strip("\"'(),;:").split("#")[0]
        if word.split("/")[0] in top and "/" in word.rstrip("/"):
            paths.add(word.rstrip("/"))
    return sorted(paths)


def wrongly_spelt(text):
    """Words that name a file of examples/ or of the top level in another case
    (`DIAL.ZQT` for examples/dial.zqt)."""
    files = os.listdir(os.path.join(SOURCE, "examples")) + os.listdir(SOURCE)
    by_folded = {name.lower(): name for name in files}
    wrong = []
    for word in re.findall(r"[\w{}-]+\.[\w]+", text):
        right = by_folded.get(word.lower())
        if right is not None and right != word:
            wrong.append((word, right))
    return sorted(set(wrong))


class Readme(unittest.TestCase):
    def test_every_path_it_names_exists(self):
        text = readme()
        paths = named_paths(text)
        self.assertIn("examples/dial.zqt", paths)  # the walk above is read at all
        absent = [p for p in paths if not glob.glob(os.path.join(SOURCE, p))]
        self.assertEqual(absent, [])

    def test_file_names_are_spelt_as_the_files(self):
        self.assertEqual(wrongly_spelt(readme()), [])

    def test_the_line_before_the_test_command_installs_what_the_tests_need(self):
        text = readme()
        found = re.search(r"`(sudo )?apt-get install ([^`]*)`\n\n```sh\n[^`]*-DBUILD_TESTING=ON[^`]*ctest", text)
        self.assertIsNotNone(found, "no apt-get line right before the test command")
        named = set(found.group(2).split())
        needed = (set(needed_tools.PACKAGES.values()) - ESSENTIAL) | BUILD_PACKAGES
        self.assertEqual(sorted(needed - named), [])


class Checker(unittest.TestCase):
    """The checks above find the faults they are for."""

    def test_a_name_in_another_case_is_found(self):
        wrong = wrongly_spelt("run `zqt DIAL.ZQT` with `DIAL.CMD` and `dial.zqt`")
        self.assertEqual(wrong, [("DIAL.ZQT", "dial.zqt")])

    def test_paths_are_taken_from_quotes_and_links_only(self):
        text = "see [the port](docs/serial.md#ports), `cp examples/DIAL.CMD .`, `share/doc/zqt/`, docs/x.md"
        self.assertEqual(named_paths(text), ["docs/serial.md", "examples/DIAL.CMD"])


if __name__ == "__main__":
    if not SOURCE:
        print("usage: readme_test.py SOURCE-DIR")
        sys.exit(1)
    unittest.main(argv=[sys.argv[0], "-v"])
