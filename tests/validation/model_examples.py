#!/usr/bin/env python3
"""Print the measured examples of docs/model.md ("Where the simplifications show").

    /usr/bin/python3 tests/validation/model_examples.py        (runs build/batchrect)

Each example writes its task into a temporary folder, runs the program and prints what the guide
quotes; the column is the README's (a cube and four trays of 12 g) unless a line says otherwise.
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True

import numpy as np  # noqa: E402

import checks  # noqa: E402
import runs  # noqa: E402
import theory as th  # noqa: E402


def pure(i):
    c = [0.0] * 10
    c[i - 1] = 100.0
    return c


def charged_pure(i):
    """1000 g of component i alone, 120 min at total reflux (50 g/min), 12 intervals."""
    task = runs.Task(5, 12.0, [runs.Calculation(120.0, 12, 50.0, 50.0)], {"in.txt": runs.charge_file(1000.0, pure(i))})
    return runs.run(task)


def pair_limit(ntar):
    """5000 g of 50 % component 3 and 50 % component 8, 600 min at total reflux."""
    charge = [0, 0, 50.0, 0, 0, 0, 0, 50.0, 0, 0]
    task = runs.Task(ntar, 12.0, [runs.Calculation(600.0, 6, 50.0, 50.0)], {"in.txt": runs.charge_file(5000.0, charge)})
    return runs.run(task).states["out.txt"]


def most_negative(run):
    worst = (0.0, None, None, None)
    for r in run.intervals:
        for name, values in (("cube", r.cube), ("receiver", r.receiver), ("top-tray vapour", r.top_vapour)):
            k = int(np.argmin(values))
            if values[k] < worst[0]:
                worst = (float(values[k]), name, k + 1, r.time)
    return worst


def tray_drift(ntar, holdup, tend, qp, fl, grams):
    task = runs.Task(ntar, holdup, [runs.Calculation(tend, 3, qp, fl)],
                     {"in.txt": runs.charge_file(grams, checks.DEFAULT_CHARGE)})
    off = np.abs(runs.run(task).states["out.txt"].liquid.sum(1) - 100.0)
    return float(np.max(off[1:-1])), float(max(off[0], off[-1]))


def no_bubble_point(charge, tend):
    task = runs.Task(5, 12.0, [runs.Calculation(tend, 1, 50.0, 45.0)], {"in.txt": runs.charge_file(5000.0, charge)})
    run = runs.run(task)
    return run.states["out.txt"]


def main():
    print("## A liquid richer in a component than its pseudo-component\n")
    print("| charged alone (1000 g) | boils at (deg C) | its pseudo-component boils at | vapour: component 8 (%) "
          "| after 120 min at total reflux, cube: component / component 8 (%) | top-tray vapour: component (%) |")
    print("|---|---|---|---|---|---|")
    for i in (2, 3, 4, 5, 6, 7, 10):
        run = charged_pure(i)
        start, end = run.intervals[0], run.states["out.txt"]
        print(f"| {i} | {start.top_c:.2f} | {th.pure_boiling_point(i - 1) - th.KELVIN:.2f} | {start.top_vapour[th.B8]:.2f} "
              f"| {end.liquid[0][i - 1]:.3f} / {end.liquid[0][th.B8]:.3f} | {end.vapour[-2][i - 1]:.3f} |")
    print("\n50/50 component 3 and component 8, 5000 g, 600 min at total reflux: distillate (top-tray vapour)")
    for ntar in (5, 10, 20):
        state = pair_limit(ntar)
        print(f"- {ntar - 1} trays: {state.vapour[ntar - 1][2]:.3f} % component 3, {state.vapour[ntar - 1][th.B8]:.3f} % component 8")

    print("\n## Small negative percentages\n")
    value, where, component, time = most_negative(checks.cuts_run())
    print(f"task `cuts` of docs/validation.md (960 min): most negative printed percentage {value:.4f} % "
          f"(component {component}, {where}, at {time:.0f} min)")
    value, where, component, time = most_negative(checks.material_balance_run())
    print(f"task `batch` of docs/validation.md (800 min): most negative printed percentage {value:.4f} % "
          f"(component {component}, {where}, at {time:.0f} min)")

    print("\n## A tray's percentages with and without reflux (largest |sum - 100| over the trays, %)\n")
    for label, args in (("README column, 5000 g, 50 g/min, no reflux, 90 min", (5, 12.0, 90.0, 50.0, 0.0, 5000.0)),
                        ("the same, reflux 5 g/min", (5, 12.0, 90.0, 50.0, 5.0, 5000.0)),
                        ("the same, reflux 45 g/min", (5, 12.0, 90.0, 50.0, 45.0, 5000.0)),
                        ("one tray of 0.01 g, 1000 g, 10 g/min, no reflux, 10 min", (2, 0.01, 10.0, 10.0, 0.0, 1000.0)),
                        ("the same, 90 min", (2, 0.01, 90.0, 10.0, 0.0, 1000.0))):
        trays, ends = tray_drift(*args)
        print(f"- {label}: trays {trays:.4f}, cube and receiver {ends:.4f}")

    print("\n## A liquid with no bubble point between 300 and 450 K (5000 g, 50 g/min, reflux 45 g/min)\n")
    for charge in ([-30.0, 0, 0, 0, 0, 0, 0, 0, 130.0, 0], [700.0, 0, 0, 0, 0, 0, 0, 0, -600.0, 0]):
        text = ", ".join(f"{c:g} % component {i + 1}" for i, c in enumerate(charge) if c)
        start, after = no_bubble_point(charge, 0.0), no_bubble_point(charge, 10.0)
        print(f"- {text}: at time 0 every stage {sorted(set(start.boiling_c))} deg C, vapour sums "
              f"{start.vapour[0].sum():.1f} %; after 10 min boiling temperatures {list(after.boiling_c)} deg C, "
              f"liquid sums {np.round(after.liquid.sum(1)[:-1], 1).tolist()} %")

    print("\n## The number of intervals\n")
    finals = {}
    for n in (1, 8, 80, 800):
        task = runs.Task(4, 12.0, [runs.Calculation(800.0, n, 50.0, 45.0)],
                         {"in.txt": runs.charge_file(5000.0, checks.DEFAULT_CHARGE)})
        finals[n] = runs.run(task).states["out.txt"].liquid
    spread = max(float(np.max(np.abs(finals[n] - finals[80]))) for n in finals)
    print(f"task `batch` in 1, 8, 80, 800 intervals: final percentages of every stage within {spread:.4f} "
          "percentage points of the 80-interval run")

    print("\n## Mass fractions in Raoult's law\n")
    x = th.to_pseudo([0, 0, 50.0, 0, 0, 0, 0, 50.0, 0, 0])
    T_mass = th.bubble_point(x)
    for ratio in (0.5, 2.0):
        # the same liquid in mole fractions if pseudo-component 3 had `ratio` times the base's molar mass
        moles = x / np.where(np.arange(10) == 2, ratio, 1.0)
        T_mole = th.bubble_point(moles / moles.sum())
        print(f"- 50/50 component 3 / 8: bubble point with mass fractions {T_mass - th.KELVIN:.2f} deg C; with mole "
              f"fractions, pseudo-component 3 {ratio:g} times as heavy as the base: {T_mole - th.KELVIN:.2f} deg C")


if __name__ == "__main__":
    main()
