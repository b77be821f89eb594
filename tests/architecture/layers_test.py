#!/usr/bin/env python3
"""Every #include under src/ goes down the stack that docs/architecture.md draws.

Usage: layers_test.py SOURCE_DIR
"""
import pathlib
import re
import sys
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def stack(document):
    """The folders of the layers block, bottom first."""
    text = document.read_text()
    block = text.split("<!-- layers: top to bottom -->", 1)[1].split("```")[1]
    names = [line.split()[0] for line in block.splitlines() if line.strip()]
    return list(reversed(names))


def violations(src, order):
    rank = {name: i for i, name in enumerate(order)}
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc", ".cpp") or path.parent == src:
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in rank:
            found.append(f"{path}: folder '{folder}' is not in the stack")
            continue
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            if target not in rank:
                found.append(f"{path}: includes '{target}/', which is not in the stack")
            elif rank[target] > rank[folder]:
                found.append(f"{path}: {folder} includes {target}, which lies above it")
    return found


class Layers(unittest.TestCase):
    def test_includes_go_down_the_stack(self):
        order = stack(ROOT / "docs" / "architecture.md")
        self.assertEqual(len(order), len(set(order)))
        self.assertEqual(violations(ROOT / "src", order), [])

    def test_an_include_upwards_is_found(self):
        # The check itself: a file that includes a folder above its own.
        import tempfile

        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp)
            (src / "core").mkdir()
            (src / "engine").mkdir()
            (src / "core" / "a.h").write_text('#include "engine/b.h"\n')
            (src / "engine" / "b.h").write_text('#include "core/a.h"\n')
            self.assertEqual(violations(src, ["core", "engine"]),
                             [f"{src}/core/a.h: core includes engine, which lies above it"])


if __name__ == "__main__":
    unittest.main()
