#!/usr/bin/env python3
"""Print the table of docs/validation.md: every check's theory, program and deviation, as markdown.

    /usr/bin/python3 tests/validation/table.py            (runs build/batchrect)
    BATCHRECT_PROGRAM=/path/to/batchrect /usr/bin/python3 tests/validation/table.py
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True

import checks  # noqa: E402


def value(v, digits=9):
    if isinstance(v, str):
        return v
    if v is None:
        return ""
    if v == 0:
        return "0"
    return f"{v:.{digits}g}"


def main():
    print("| check | task | quantity | theory | program | deviation | tolerance | deviation with a fault |")
    print("|---|---|---|---|---|---|---|---|")
    failed = 0
    for check in checks.CHECKS:
        for r in check():
            fault = f"{value(r.fault_deviation, 2)} ({r.fault})" if r.fault_deviation is not None else ""
            mark = "" if r.passed else " **FAILS**"
            failed += not r.passed
            print(f"| {r.check} | `{r.task}` | {r.quantity} | {value(r.theory)} | {value(r.program)} | "
                  f"{value(r.deviation, 2)}{mark} | {value(r.tolerance, 2)} | {fault} |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
