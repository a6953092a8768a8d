#!/usr/bin/env python3
"""Which files a case's run writes, beside the byte-for-byte comparison of compare_case.py.

Some cases draw a chart whose bytes only a run can give; what the case shows is that the chart
is drawn, or that none is. Their case.json lists such files under "written" (the run must write
them; their bytes are not compared) and "absent" (the run must not write them).
Usage: case_outputs.py EXE CASEDIR  -> prints one line per difference, exit 0 if none.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    exe, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    cfg = json.load(open(os.path.join(case, "case.json")))
    work = tempfile.mkdtemp(prefix="case-outputs-")
    try:
        for name in os.listdir(case):
            if name not in ("expected", "case.json"):
                shutil.copy2(os.path.join(case, name), os.path.join(work, name))
        subprocess.run([exe] + cfg.get("args", []), cwd=work, capture_output=True,
                       timeout=cfg.get("timeout", 120))
        diffs = [f"{name}: not written" for name in cfg.get("written", [])
                 if not os.path.exists(os.path.join(work, name))]
        diffs += [f"{name}: written, expected none" for name in cfg.get("absent", [])
                  if os.path.exists(os.path.join(work, name))]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for d in diffs:
        print(f"{os.path.basename(case)}: {d}")
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
