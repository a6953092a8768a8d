#!/usr/bin/env python3
"""Lines of every function defined at namespace scope in the given C++ files, longest first.

A function runs from the first line of its signature, which starts at column 0 and may go
on over indented lines (and a template line before it), to its closing brace at column 0.
Usage: tools/longest_functions.py FILE... [--top N]
"""
import re
import sys

NOT_FUNCTIONS = ("namespace", "struct", "class", "enum", "union", "using", "typedef", "#", "//",
                 "}", "public:", "private:", "protected:")


def is_signature(text):
    """Whether the lines gathered from column 0 up to an opening brace are a function's head:
    a parameter list, and no assignment in front of it (an initialised array, say)."""
    if "(" not in text:
        return False
    head = text[:text.index("(")]
    return "=" not in head or "operator" in head


def functions(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if not re.match(r"^[A-Za-z_~]", line) or line.startswith(NOT_FUNCTIONS):
            i += 1
            continue
        # The signature: this line and the indented ones that carry it on, up to the brace.
        start, k = i, i
        while k < len(lines):
            stripped = lines[k].split("//")[0].rstrip()
            if stripped.endswith(("{", ";", "}")) or (k > i and not lines[k].strip()):
                break
            k += 1
        head = " ".join(l.strip() for l in lines[start:k + 1])
        if k >= len(lines) or not lines[k].split("//")[0].rstrip().endswith("{") or not is_signature(head):
            i = k + 1
            continue
        end = k + 1
        while end < len(lines) and lines[end] != "}":
            end += 1
        name = re.search(r"([\w:~]+(?:<[^()]*>)?|operator\S+)\s*\(", head)
        yield end - start + 1, f"{path}:{start + 1}", name.group(1) if name else "?"
        i = end + 1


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
