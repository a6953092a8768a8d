#!/usr/bin/python3
"""The exact integrator (merson) against the stiff one on the columns where they differ:
wall time (least of several runs in this one session), evaluations of the column equations,
Jacobians, and the error of each against a stiff run at tight tolerances.

    /usr/bin/python3 bench/integrators.py [--program build/batchrect] [--reps 5] [--only NAME]

Tasks: `tall` (40 trays of 1 g, 600 min, 50/45 g/min), `large` (99 trays of 12 g: 100
stages, three calculations of 2000 min, bench_run's large task), `small-hold-up` (the
guide's example with 0.01 g trays) and `example` (the guide's example as it is). The error is
the largest difference from the reference over every interval record and final state of the
table (--csv): mass % of the cube's and the receiver's liquid and the top vapour, and °C of the
top tray. A run that ends with an error is shown with its status and the time it reached.
"""

import argparse
import csv
import os
from pathlib import Path
import re
import subprocess
import tempfile
import time

CHARGE = "2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n"
REFERENCE = ["--integrator", "stiff", "--rtol", "1e-10", "--atol", "1e-13"]


def block(times, flows, names):
    return f"{times}\n{flows}\n{names}\n" + "".join(f"1.0 {10 * i}\n" for i in range(1, 11))


def tasks():
    one = "conc1.txt conc2.txt rep.txt chart.bmp"
    return {
        "tall": ("40 1.0 1 0 T\n" + block("600.0 60 T", "50.0 45.0 F", one), "5000.0\n"),
        "large": ("99 12.0 3 0 T\n"
                  + block("2000.0 2500 T", "50.0 45.0 F", "conc1.txt cut1.txt rep.txt cut1.bmp")
                  + block("2000.0 2500 F", "50.0 40.0 F", "cut1.txt cut2.txt rep.txt cut2.bmp")
                  + block("2000.0 2500 F", "60.0 55.0 F", "cut2.txt cut3.txt rep.txt cut3.bmp"),
                  "50000.0\n"),
        "small-hold-up": ("5 0.01 1 0 T\n" + block("600.0 60 T", "50.0 45.0 F", one), "5000.0\n"),
        "example": ("5 12.0 1 0 T\n" + block("600.0 60 T", "50.0 45.0 F", one), "5000.0\n"),
    }


def run_once(program, task, args):
    """Wall seconds, exit status, stderr and the table's rows of one run in a fresh folder."""
    with tempfile.TemporaryDirectory(prefix="bench-integrators-") as tmp:
        folder = Path(tmp)
        (folder / "task06.txt").write_text(task[0])
        (folder / "conc1.txt").write_text(task[1] + CHARGE)
        start = time.perf_counter()
        p = subprocess.run([program, "--stats", "--csv", "table.csv", *args, "task06.txt"], cwd=folder,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = time.perf_counter() - start
        with open(folder / "table.csv") as f:
            rows = list(csv.DictReader(f))
    return wall, p.returncode, p.stderr, rows


def counts(stderr):
    """Evaluations, Jacobians and steps summed over the calculations (--stats)."""
    total = {"evaluations": 0, "jacobians": 0, "steps": 0}
    for m in re.finditer(r"(\d+) evaluations of the column equations", stderr):
        total["evaluations"] += int(m.group(1))
    for m in re.finditer(r"(\d+) Jacobians", stderr):
        total["jacobians"] += int(m.group(1))
    for m in re.finditer(r"(\d+) steps", stderr):
        total["steps"] += int(m.group(1))
    return total


def errors(rows, reference):
    """Largest difference in mass % and in °C over the rows both tables hold."""
    percent = celsius = 0.0
    keys = [k for k in reference[0] if "_mass_pct_" in k]
    head = "top_tray_temperature_c"
    for a, b in zip(rows, reference):
        percent = max(percent, max(abs(float(a[k]) - float(b[k])) for k in keys))
        celsius = max(celsius, abs(float(a[head]) - float(b[head])))
    return percent, celsius


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=str(Path(__file__).resolve().parents[1] / "build" / "batchrect"))
    ap.add_argument("--reps", type=int, default=5, help="runs of each, the least wall time counts")
    ap.add_argument("--only", help="one task")
    a = ap.parse_args()
    print(f"{'task':14} {'integrator':10} {'wall s':>8} {'evaluations':>12} {'Jacobians':>9} "
          f"{'err %':>9} {'err C':>7}  end")
    for name, task in tasks().items():
        if a.only and name != a.only:
            continue
        _, status, _, reference = run_once(a.program, task, REFERENCE)
        assert status == 0, f"{name}: the reference run ended with status {status}"
        for integrator in ("merson", "stiff"):
            best = None
            # A run that ends in error 10 after its work budget is a minute long: once is enough.
            for _ in range(a.reps):
                wall, status, stderr, rows = run_once(a.program, task, ["--integrator", integrator])
                best = (wall, status, stderr, rows) if best is None or wall < best[0] else best
                if status != 0:
                    break
            wall, status, stderr, rows = best
            c = counts(stderr)
            percent, celsius = errors(rows, reference)
            end = "normal" if status == 0 else f"status {status} at {float(rows[-1]['time_min']):g} min"
            print(f"{name:14} {integrator:10} {wall:8.3f} {c['evaluations']:12d} {c['jacobians']:9d} "
                  f"{percent:9.2e} {celsius:7.4f}  {end}", flush=True)


if __name__ == "__main__":
    main()
