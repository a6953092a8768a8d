"""The cut report of a run: what every receiver collected, and the batch's material balance.

Everything here is read from the run's own outputs: each calculation's final row of the table
(its amounts and compositions in full precision) and the last saved state (the cube and every
tray). Nothing is simulated again.

A cut is a receiver's worth: a fresh start, or a continuation that empties the receiver,
begins one; a continuation that keeps the receiver adds to the cut before it.
"""

from __future__ import annotations

import math
from typing import TYPE_CHECKING

import numpy as np

from .errors import TaskError

if TYPE_CHECKING:
    import pandas

    from .result import Result
    from .task import Task

__all__ = ["cut_groups", "cut_report", "balance", "density", "litres"]

_COMPONENTS = 10
# The mixture densities (kg/l) the report's litres use, by the whole mass % of component 3
# in the liquid (0 ... 99), single-precision values as the program holds them.
_DENSITY = np.array([
    0.99824, 0.99639, 0.99453, 0.99278, 0.99102, 0.98939, 0.98776, 0.98623, 0.9847, 0.98328,
    0.98185, 0.98049, 0.97913, 0.97782, 0.97651, 0.97522, 0.97393, 0.97264, 0.97134, 0.97002,
    0.9687, 0.96735, 0.96599, 0.96458, 0.96317, 0.96169, 0.96021, 0.95866, 0.95711, 0.95548,
    0.95385, 0.95214, 0.95042, 0.94863, 0.94684, 0.94498, 0.94311, 0.93618, 0.93588, 0.93566,
    0.93524, 0.93319, 0.93113, 0.92943, 0.92693, 0.92479, 0.92264, 0.92046, 0.91828, 0.91607,
    0.91386, 0.91163, 0.9094, 0.90714, 0.90488, 0.90261, 0.90034, 0.89805, 0.89576, 0.89346,
    0.89115, 0.88883, 0.88651, 0.88418, 0.88185, 0.87951, 0.87716, 0.8748, 0.87244, 0.87007,
    0.86892, 0.86831, 0.8677, 0.86352, 0.85818, 0.8557, 0.85328, 0.85084, 0.8484, 0.84595,
    0.84349, 0.84101, 0.83852, 0.83601, 0.8335, 0.83096, 0.82842, 0.82583, 0.82323, 0.82059,
    0.81793, 0.81525, 0.81255, 0.80978, 0.807, 0.80415, 0.80129, 0.79815, 0.79485, 0.79011,
], dtype=np.float32).astype(float)
_KG_PER_G = float(np.float32(0.001))


def density(percent_3: float) -> float:
    """The density (kg/l) the report gives a liquid of ``percent_3`` mass % component 3:
    the entry of the percentage rounded to a whole number (halves away from zero), the
    0 % entry below the table and the 99 % entry above it."""
    p = math.floor(abs(percent_3) + 0.5) * (1 if percent_3 >= 0 else -1)
    return float(_DENSITY[min(max(p, 0), len(_DENSITY) - 1)])


def litres(grams: float, percent_3: float) -> float:
    """The volume (l) the report gives ``grams`` g of a liquid of ``percent_3`` % component 3."""
    return grams * _KG_PER_G / density(percent_3)


def cut_groups(task: "Task", calculations: int) -> list[list[int]]:
    """The calculations (numbered from 1) of each cut: a fresh start or an emptied receiver
    begins a cut, a continuation that keeps its receiver adds to the cut before."""
    groups: list[list[int]] = []
    for n, c in enumerate(task.calculations[:calculations], start=1):
        if c.fresh_start or c.empty_receiver or not groups:
            groups.append([n])
        else:
            groups[-1].append(n)
    return groups


def _task_of(result: "Result", what: str) -> "Task":
    if result.task is None:
        raise TaskError("result", f"the {what} needs the task that was run, and the result "
                                  "has none")
    return result.task


def _charge_grams(task: "Task") -> np.ndarray | None:
    for c in task.calculations:
        if c.fresh_start:
            charge = task.charge(c.conc_in)
            if charge is None:
                return None
            return charge.amount * np.asarray(charge.percentages, dtype=float) / 100.0
    return None


class _End:
    """A calculation's final state as the run's table holds it (unrounded)."""

    def __init__(self, result, n: int):
        s = result[n]
        rows = np.flatnonzero(s.is_final)
        if len(rows) == 0:
            raise TaskError("result", f"calculation {n} has no final state in the run's table")
        k = int(rows[-1])
        self.time, self.cube, self.receiver = s.time[k], s.cube[k], s.receiver[k]
        self.top_temperature = s.top_temperature[k]
        self.receiver_percent = s.receiver_percent[k]


def _row(name, numbers, start, end, grams, percent, charge, ratio, t_start, t_end, cube):
    row = {"cut": name, "calculations": "-".join(str(n) for n in sorted({numbers[0],
                                                                         numbers[-1]})),
           "start_min": start, "end_min": end, "duration_min": end - start,
           "amount_g": grams, "amount_l": litres(grams, percent[2]),
           "density_kg_l": density(percent[2])}
    for i in range(_COMPONENTS):
        row[f"percent_{i + 1}"] = percent[i]
    for i in range(_COMPONENTS):
        row[f"recovery_{i + 1}"] = (100.0 * grams * percent[i] / 100.0 / charge[i]
                                    if charge is not None and charge[i] > 0 else math.nan)
    row.update(mean_reflux_ratio=ratio, top_temperature_start_c=t_start,
               top_temperature_end_c=t_end, cube_left_g=cube)
    return row


def _residue(result) -> tuple[float, np.ndarray, float, np.ndarray]:
    """The cube's and the trays' amounts (g) and compositions at the end of the run."""
    task = result.task
    state = result.final_states[-1] if result.final_states else None
    if state is None:
        raise TaskError("result", "the last calculation's saved state is not at hand (the "
                                  "run's folder is gone, or a later calculation replaced it)")
    trays = state.percentages[1:-1]
    tray_grams = task.hold_up * trays.sum(axis=0) / 100.0
    return state.cube, state.cube_percent.copy(), task.hold_up * len(trays), tray_grams


def cut_report(result: "Result") -> "pandas.DataFrame":
    """One row per cut of the run (``cut_groups``), and a last row for the residue: what
    stays in the cube and on the trays. A ``pandas.DataFrame``."""
    import pandas as pd
    task = _task_of(result, "cut report")
    charge = _charge_grams(task)
    rows = []
    for k, numbers in enumerate(cut_groups(task, len(result.series))):
        first, last = result[numbers[0]], _End(result, numbers[-1])
        calcs = [task.calculations[n - 1] for n in numbers]
        own = [c.final_time for c in calcs]
        reflux = sum(c.reflux_flow * t for c, t in zip(calcs, own))
        drawn = sum(c.distillate_rate * t for c, t in zip(calcs, own))
        carried = first.receiver[0] if not (calcs[0].fresh_start or calcs[0].empty_receiver) \
            else 0.0
        name = calcs[0].name or f"cut {k + 1}"
        rows.append(_row(name, numbers, first.time[0], last.time, last.receiver - carried,
                         last.receiver_percent, charge,
                         reflux / drawn if drawn > 0 else math.inf, first.top_temperature[0],
                         last.top_temperature, last.cube))
    cube, cube_percent, trays, tray_grams = _residue(result)
    held = cube * cube_percent / 100.0 + tray_grams
    total = cube + trays
    end = rows[-1]["end_min"] if rows else 0.0
    rows.append(_row("residue", [len(result.series)], end, end, total, 100.0 * held / total,
                     charge, math.nan, math.nan, rows[-1]["top_temperature_end_c"]
                     if rows else math.nan, cube))
    return pd.DataFrame(rows)


def balance(result: "Result") -> "pandas.DataFrame":
    """The batch's material balance per component (g): the charge against the cuts, the
    cube's residue and the trays' hold-up at the end, with the relative closure error
    (cuts + residue + trays − charge) / charge. A ``pandas.DataFrame``, a last row
    ``total``."""
    import pandas as pd
    task = _task_of(result, "balance")
    charge = _charge_grams(task)
    if charge is None:
        raise TaskError("result", "the balance needs the batch's charge, and the run has none "
                                  "known (no fresh start, or its charge file is gone)")
    cuts = np.zeros(_COMPONENTS)
    for numbers in cut_groups(task, len(result.series)):
        first, last = result[numbers[0]], _End(result, numbers[-1])
        c0 = task.calculations[numbers[0] - 1]
        grams = last.receiver * last.receiver_percent / 100.0
        if not (c0.fresh_start or c0.empty_receiver):
            grams = grams - first.receiver[0] * first.receiver_percent[0] / 100.0
        cuts += grams
    cube, cube_percent, _, trays = _residue(result)
    residue = cube * cube_percent / 100.0
    frame = pd.DataFrame({"component": [str(i) for i in range(1, _COMPONENTS + 1)],
                          "charge_g": charge, "cuts_g": cuts, "residue_g": residue,
                          "trays_g": trays})
    total = frame[["charge_g", "cuts_g", "residue_g", "trays_g"]].sum()
    frame.loc[len(frame)] = ["total", *total]
    out = frame["cuts_g"] + frame["residue_g"] + frame["trays_g"]
    frame["closure"] = (out - frame["charge_g"]) / frame["charge_g"]
    return frame
