#!/usr/bin/env python3
"""Scale every stage of a saved state so that its ten percentages add up to exactly 100.

Usage: renormalise_state.py STATE [OUT]

STATE is an output concentration file of batchrect (a saved state). Each stage record (the
records after the first, up to the empty record) gets its ten mass percentages multiplied by
100 / their sum and written with nine significant digits; the amounts in the first record, the
boiling temperatures, the empty record and a vapour block stay as they are. Writes OUT, or
replaces STATE when OUT is not given. Prints the largest deviation of a sum from 100 before.
"""
import re
import sys

NKOMP = 10
NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([EeDd]?[+-]?\d+)?$")


def as_number(text):
    if not NUMBER.match(text):
        return None
    return float(re.sub(r"[Dd]", "E", text) if re.search(r"[EeDd]", text) else
                 re.sub(r"(\d)([+-]\d+)$", r"\1E\2", text))


def renormalise(lines):
    out = [lines[0]]
    worst = 0.0
    k = 1
    while k < len(lines):
        fields = re.split(r"[ \t,]+", lines[k].strip())
        values = [as_number(f) for f in fields[:NKOMP]]
        if len(values) < NKOMP or any(v is None for v in values):
            break
        total = 0.0
        for v in values:
            total += v
        worst = max(worst, abs(total - 100.0))
        scaled = "".join(" %14.8E " % (v * 100.0 / total) for v in values)
        rest = fields[NKOMP:]
        tail = "" if not rest else "%8.2f %s" % (as_number(rest[0]), " ".join(rest[1:])) \
            if as_number(rest[0]) is not None else " ".join(rest)
        out.append("  " + scaled + tail)
        k += 1
    return out + lines[k:], worst


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], newline="") as f:
        lines = f.read().splitlines()
    if not lines:
        sys.stderr.write("renormalise_state.py: %s is empty\n" % argv[1])
        return 1
    out, worst = renormalise(lines)
    with open(argv[-1], "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in out))
    print("largest deviation of a stage's sum from 100 before: %.3g %%" % worst)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
