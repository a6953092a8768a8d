#!/usr/bin/env python3
"""Runs one case folder with the stiff integrator and compares its outputs with the case's
expected files (those of the exact integrator) within the stiff integrator's accuracy.

Records must match word for word; numbers may differ by at most:
  mass percentages (E-notation fields)       ABS_PERCENT  (mass %)
  temperatures (fields with two decimals)    ABS_CELSIUS  (°C)
  every other number (g, kg, litres, min)    REL_OTHER of its size
and each besides by one unit of its last printed digit, where the two round apart. The
material balance of a calculation that draws distillate is a sum over amounts that change
with time, which the BDF method keeps only to its tolerance (the exact method, Runge-Kutta,
keeps it to the last digit): its figures take REL_OTHER.
The differences are the exact integrator's own error: they stay the same with the stiff
integrator at --rtol 1e-8 --atol 1e-11.
Charts: the same size, and at most CHART_BYTES of their bytes different (a curve's pixel
moves when a value sits on the border between two chart rows). An error case must give
the same console and files as the exact path: errors come before any integration.
A folder without expected/ (an example of examples/) is first run with the exact integrator,
whose outputs are then the expected ones.
Usage: stiff_cases.py EXE CASEDIR [--report]  (--report prints the largest differences)
"""
import json, os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_case import norm_console  # noqa: E402

ABS_PERCENT = 3e-3
ABS_CELSIUS = 0.001
REL_OTHER = 2e-5
CHART_BYTES = 0.002

E_FIELD = re.compile(r"^-?\d?\.\d+E[+-]\d+$")
F2_FIELD = re.compile(r"^-?\d+\.\d\d$")
NUMBER = re.compile(r"^-?(\d+\.?\d*|\.\d+)(E[+-]?\d+)?$")


def kind(token):
    if E_FIELD.match(token):
        return "percent"
    if F2_FIELD.match(token):
        return "celsius"
    return "other" if NUMBER.match(token) else None


def last_digit(token):
    """One unit of the last digit a field prints (0.0001 for 4.6852, 1e-8 of 0.1E+01's scale)."""
    mantissa, _, exponent = token.upper().partition("E")
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    return 10.0 ** (-decimals + (int(exponent) if exponent else 0))


def compare_lines(name, expected, got, worst, diffs):
    if len(expected) != len(got):
        diffs.append(f"{name}: {len(got)} records, expected {len(expected)}")
    for n, (e, g) in enumerate(zip(expected, got), start=1):
        et, gt = e.split(), g.split()
        if len(et) != len(gt):
            diffs.append(f"{name} record {n}: expected {e!r}, got {g!r}")
            return
        for a, b in zip(et, gt):
            k = kind(a)
            if k is None or kind(b) is None:
                if a != b:
                    diffs.append(f"{name} record {n}: expected {a!r}, got {b!r}")
                    return
                continue
            d = abs(float(a) - float(b))
            limit = {"percent": ABS_PERCENT, "celsius": ABS_CELSIUS}.get(k, REL_OTHER * abs(float(a)))
            limit += last_digit(a)
            worst[k] = max(worst.get(k, 0.0), d)
            if d > limit + 1e-12:
                diffs.append(f"{name} record {n}: {b} against {a} ({k}, off by {d:.3g})")
                return


def main():
    exe, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    cfg = {}
    if os.path.exists(os.path.join(case, "case.json")):
        cfg = json.load(open(os.path.join(case, "case.json")))
    work = tempfile.mkdtemp(prefix="stiff-case-")
    exact = tempfile.mkdtemp(prefix="exact-case-")
    try:
        for folder in (work, exact):
            for name in os.listdir(case):
                if name not in ("expected", "case.json"):
                    src = os.path.join(case, name)
                    (shutil.copytree if os.path.isdir(src) else shutil.copy2)(src, os.path.join(folder, name))
        exp_dir = os.path.join(case, "expected")
        if not os.path.isdir(exp_dir):
            inputs = set(os.listdir(exact))
            p = subprocess.run([exe] + cfg.get("args", []), cwd=exact, capture_output=True,
                               timeout=cfg.get("timeout", 120))
            for name in inputs:
                os.remove(os.path.join(exact, name))
            with open(os.path.join(exact, "console.txt"), "wb") as f:
                f.write(p.stdout)
            exp_dir = exact
        p = subprocess.run([exe, "--integrator", "stiff"] + cfg.get("args", []), cwd=work,
                           capture_output=True, timeout=cfg.get("timeout", 120))
        worst, diffs = {}, []
        exp_console = norm_console(open(os.path.join(exp_dir, "console.txt"), encoding="latin-1").read())
        normal_end = bool(exp_console) and exp_console[-1].lstrip().startswith("TIME PROGRAM END")
        if (p.returncode == 0) != normal_end:
            diffs.append(f"exit status {p.returncode}, expected {'0' if normal_end else 'an error'}")
        compare_lines("console", exp_console, norm_console(p.stdout.decode("latin-1")), worst, diffs)
        for name in sorted(os.listdir(exp_dir)):
            if name == "console.txt":
                continue
            path = os.path.join(work, name)
            if not os.path.exists(path):
                diffs.append(f"{name}: not written")
                continue
            exp, got = open(os.path.join(exp_dir, name), "rb").read(), open(path, "rb").read()
            if name.lower().endswith(".bmp"):
                changed = sum(a != b for a, b in zip(exp, got))
                worst["chart bytes"] = max(worst.get("chart bytes", 0), changed)
                if len(exp) != len(got) or changed > CHART_BYTES * len(exp):
                    diffs.append(f"{name}: {len(got)} bytes, expected {len(exp)}; {changed} differ")
                continue
            el = exp.decode("latin-1").split("\r\n")
            gl = got.decode("latin-1").split("\r\n")
            if name in cfg.get("new_reports", []):  # a new report's heading record is free
                el, gl = el[1:], gl[1:]
            compare_lines(name, el, gl, worst, diffs)
        for d in diffs:
            print(f"{os.path.basename(case)}: {d}")
        if "--report" in sys.argv:
            print(os.path.basename(case), {k: float(f"{v:.3g}") for k, v in sorted(worst.items())})
        return 1 if diffs else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(exact, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
