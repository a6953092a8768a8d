#!/usr/bin/env python3
"""Lines of every function defined at namespace scope in the given C++ files, longest first.

A function runs from its signature (which may span lines) to its closing brace at column 0.
Usage: tools/longest_functions.py FILE... [--top N]
"""
import re
import sys


def functions(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if (re.match(r"^[A-Za-z].*\)\s*(const\s*)?\{\s*$", line)
                and not line.startswith(("namespace", "struct", "class", "enum"))):
            start = i
            while (start > 0 and lines[start - 1].strip()
                   and not lines[start - 1].rstrip().endswith((";", "}", "{"))
                   and not lines[start - 1].startswith(("//", "#"))):
                start -= 1
            end = i + 1
            while end < len(lines) and lines[end] != "}":
                end += 1
            name = re.search(r"(\w+)\s*\(", lines[start] if "(" in lines[start] else line)
            yield end - start + 1, f"{path}:{start + 1}", name.group(1) if name else "?"
            i = end
        i += 1


def main(argv):
    top = 10
    if "--top" in argv:
        k = argv.index("--top")
        top = int(argv[k + 1])
        del argv[k:k + 2]
    found = [f for path in argv for f in functions(path)]
    for length, where, name in sorted(found, reverse=True)[:top]:
        print(f"{length:5d}  {name}  {where}")


if __name__ == "__main__":
    main(sys.argv[1:])
