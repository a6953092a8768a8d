#!/usr/bin/env python3
"""The includes between the folders of src/, and any that runs from a lower folder up.

The folders stand from the top down as ROOMS lists them (the README's map, "Where things
live", in the same order); folders on one line stand side by side and include nothing of
each other. A folder inside another (src/model/fast) is part of it here.
Usage: tools/layers.py [SOURCE_ROOT]   (exit status 1 when an include runs upwards)
"""
from collections import Counter
from pathlib import Path
import re
import sys

ROOMS = [("cli",), ("stiff", "run"), ("guard",), ("life",), ("task",), ("table",), ("model", "chart"),
         ("solvers", "textio")]
LAYER = {room: len(ROOMS) - k for k, line in enumerate(ROOMS) for room in line}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def includes(src: Path):
    """(folder, included folder, file) for every include of another folder of src/."""
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        room = path.relative_to(src).parts[0]
        for other in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if other != room:
                yield room, other, path


def upward(src: Path):
    """The includes from a folder to one that is not below it, or that no layer names."""
    return [(room, other, path) for room, other, path in includes(src)
            if room not in LAYER or other not in LAYER or LAYER[other] >= LAYER[room]]


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[1]
    src = root / "src"
    counts = Counter((room, other) for room, other, _ in includes(src))
    for (room, other), n in sorted(counts.items(), key=lambda e: (-LAYER.get(e[0][0], 99), e[0])):
        print(f"{room} -> {other}: {n}")
    wrong = upward(src)
    for room, other, path in wrong:
        print(f"upwards: {path.relative_to(root)} includes {other}/", file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
