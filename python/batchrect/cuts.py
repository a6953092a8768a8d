"""Cuts that end on a condition: the final time of a calculation found by running the program,
and plans of several cuts chained as continuations.

A condition is looked at on the records of one calculation (every interval record and the
final state), never at the calculation's start, which is only the state it was given. The
end sought is the first time at which the condition holds after it has been false: a cut
ends when the head temperature *reaches* 78.5 °C, or the receiver's component 3 *falls*
below 80 %, after the cut has begun.
"""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path
import shutil

import numpy as np

from .errors import ConditionNotMet
from .result import Result
from .runner import run
from .task import Calculation, Task, TASK_FILE_NAME

__all__ = ["Condition", "ConditionNotMet", "top_temperature_reaches", "receiver_amount_reaches",
           "receiver_below", "receiver_above", "vapour_below", "vapour_above", "end_when",
           "Cut", "Plan", "PlannedCut", "plan_cuts"]


class Condition:
    """Something true or false of every record of a calculation; combine with ``&`` and ``|``."""

    def holds(self, series) -> np.ndarray:
        """One truth value per record of the series."""
        raise NotImplementedError

    def values(self, series, k: int) -> list[str]:
        """What the condition looks at, at record k, in words."""
        raise NotImplementedError

    def __and__(self, other: "Condition") -> "Condition":
        return _Both(self, other)

    def __or__(self, other: "Condition") -> "Condition":
        return _Either(self, other)


@dataclass(frozen=True)
class _Both(Condition):
    a: Condition
    b: Condition

    def holds(self, series):
        return self.a.holds(series) & self.b.holds(series)

    def values(self, series, k):
        return self.a.values(series, k) + self.b.values(series, k)

    def __str__(self):
        return f"({self.a}) and ({self.b})"


@dataclass(frozen=True)
class _Either(Condition):
    a: Condition
    b: Condition

    def holds(self, series):
        return self.a.holds(series) | self.b.holds(series)

    def values(self, series, k):
        return self.a.values(series, k) + self.b.values(series, k)

    def __str__(self):
        return f"({self.a}) or ({self.b})"


@dataclass(frozen=True)
class _Threshold(Condition):
    quantity: str        # "top_temperature", "receiver", or "receiver_percent"/"vapour_percent"
    component: int       # 1 ... 10 for percentages, 0 otherwise
    relation: str        # ">=", "<", ">"
    value: float

    def _quantity(self, series) -> np.ndarray:
        a = getattr(series, self.quantity)
        return a[:, self.component - 1] if self.component else a

    def holds(self, series):
        q = self._quantity(series)
        return {">=": q >= self.value, "<": q < self.value, ">": q > self.value}[self.relation]

    def _name(self) -> str:
        return {"top_temperature": "top-tray temperature", "receiver": "receiver amount",
                "receiver_percent": f"component {self.component} in the receiver",
                "vapour_percent": f"component {self.component} in the top vapour"}[self.quantity]

    def _unit(self) -> str:
        return {"top_temperature": " °C", "receiver": " g"}.get(self.quantity, " %")

    def values(self, series, k):
        return [f"{self._name()} {self._quantity(series)[k]:.6g}{self._unit()}"]

    def __str__(self):
        words = {">=": "reaches", "<": "below", ">": "above"}[self.relation]
        return f"{self._name()} {words} {self.value:g}{self._unit()}"


def _component(i: int) -> int:
    if not isinstance(i, int) or not 1 <= i <= 10:
        raise ValueError(f"component {i!r}: a component number 1 ... 10")
    return i


def top_temperature_reaches(celsius: float) -> Condition:
    """The top tray's boiling temperature at ``celsius`` °C or above."""
    return _Threshold("top_temperature", 0, ">=", float(celsius))


def receiver_amount_reaches(grams: float) -> Condition:
    """The receiver holding ``grams`` g or more."""
    return _Threshold("receiver", 0, ">=", float(grams))


def receiver_below(component: int, percent: float) -> Condition:
    """Component ``component`` below ``percent`` mass % in the receiver's liquid."""
    return _Threshold("receiver_percent", _component(component), "<", float(percent))


def receiver_above(component: int, percent: float) -> Condition:
    """Component ``component`` above ``percent`` mass % in the receiver's liquid."""
    return _Threshold("receiver_percent", _component(component), ">", float(percent))


def vapour_below(component: int, percent: float) -> Condition:
    """Component ``component`` below ``percent`` mass % in the vapour leaving the top tray."""
    return _Threshold("vapour_percent", _component(component), "<", float(percent))


def vapour_above(component: int, percent: float) -> Condition:
    """Component ``component`` above ``percent`` mass % in the vapour leaving the top tray."""
    return _Threshold("vapour_percent", _component(component), ">", float(percent))


def _with_end(task: Task, index: int, final_time: float, interval: float) -> Task:
    """The task up to calculation ``index`` (from 0), that one ending at ``final_time`` in
    intervals of about ``interval`` min."""
    t = task.copy()
    t.calculations = t.calculations[:index + 1]
    c = t.calculations[index]
    c.final_time = float(final_time)
    c.intervals = max(1, int(round(final_time / interval)))
    return t


def _own_times(series, calc: Calculation) -> np.ndarray:
    """The records' times within the calculation (process time less the calculation's start)."""
    own = np.arange(len(series)) * calc.interval_length
    own[series.is_final] = calc.final_time
    return own


def end_when(task: Task, calculation: int, condition: Condition, resolution: float = 0.1,
             program=None, runs: list | None = None, integrator: str = "merson") -> Task:
    """The task with calculation ``calculation`` (numbered from 1) ending when ``condition``
    first holds: its final time set to that time (within ``resolution`` min), its number of
    intervals to keep the interval length about what it was. Later calculations are kept.

    The program is run once with the calculation's final time as the search range; the
    first record at which the condition holds, after one at which it did not, brackets the
    end, which bisection on the final time then narrows down. Raises ``ConditionNotMet``
    naming the last values reached when the condition never becomes true in the range.
    ``runs``, when a list, receives every ``Result`` of the search.

    With ``integrator="stiff"`` the program finds the end itself in one run, to its
    integrator's tolerance instead of ``resolution`` (``stiff_cuts.end_in_run``); a
    condition it cannot take (an ``&``) is searched by bisection of stiff runs.
    """
    if not resolution > 0:
        raise ValueError(f"resolution {resolution!r}: minutes, above 0")
    index = calculation - 1
    if not 0 <= index < len(task.calculations):
        raise ValueError(f"calculation {calculation}: the task has {len(task.calculations)}")
    charges_known = all(task.charge(c.conc_in) is not None
                        for c in task.calculations if c.fresh_start)
    task.validate(check_files=charges_known)  # a search range that runs the cube dry, say
    calc = task.calculations[index]
    interval = calc.interval_length if calc.intervals > 0 and calc.final_time > 0 else 1.0

    # --- the stiff integrator: the end found in the run (stiff_cuts) ---
    if integrator == "stiff":
        from .stiff_cuts import end_in_run
        found = end_in_run(task, calculation, condition, program=program, runs=runs)
        if found is not None:
            end_time, result = found
            if end_time is None:
                series = result[calculation]
                raise ConditionNotMet(f"{condition}: not met within the {calc.final_time:g} min of "
                                      f"calculation {calculation}; at its end "
                                      f"{', '.join(condition.values(series, len(series) - 1))}")
            out = task.copy()
            out.calculations[index].final_time = end_time
            out.calculations[index].intervals = max(1, int(round(end_time / interval)))
            return out
    # --- end of the stiff integrator's passthrough ---

    def attempt(final_time):
        r = run(_with_end(task, index, final_time, interval), program=program, integrator=integrator)
        if runs is not None:
            runs.append(r)
        return r

    first = attempt(calc.final_time)
    series = first[calculation]
    holds = condition.holds(series)
    own = _own_times(series, calc)
    false_rows = [k for k in range(1, len(series)) if not holds[k]]
    if not false_rows:
        first_values = ", ".join(condition.values(series, min(1, len(series) - 1)))
        raise ConditionNotMet(f"{condition}: holds already at the first record of calculation "
                              f"{calculation} ({first_values}); nothing to search for")
    after = [k for k in range(false_rows[0] + 1, len(series)) if holds[k]]
    if not after:
        last = len(series) - 1
        raise ConditionNotMet(f"{condition}: not met within the {calc.final_time:g} min of "
                              f"calculation {calculation}; at its end "
                              f"{', '.join(condition.values(series, last))}")
    k = after[0]
    lo, hi = own[k - 1], own[k]
    while hi - lo > resolution:
        mid = 0.5 * (lo + hi)
        s = attempt(mid)[calculation]
        if condition.holds(s)[-1]:
            hi = mid
        else:
            lo = mid
    out = task.copy()
    end = out.calculations[index]
    end.final_time = float(hi)
    end.intervals = max(1, int(round(hi / interval)))
    return out


@dataclass
class Cut:
    """One cut of a plan: it ends when ``condition`` holds, searched within ``max_time`` min.

    Flows left as None are those of the cut before (of the template, for the first).
    """

    condition: Condition
    max_time: float
    reflux_flow: float | None = None
    vapour_flow: float | None = None
    name: str = ""


@dataclass
class PlannedCut:
    """A cut as the plan found it: its calculation's own final time, the process time at its
    end, and the receiver's amount (g) and composition (mass %) and the top-tray temperature
    (°C) at its end."""

    name: str
    final_time: float
    end_time: float
    receiver: float
    receiver_percent: np.ndarray
    top_temperature: float


@dataclass
class Plan:
    """A plan of cuts: the task the program alone reproduces, its cuts and the run of it."""

    task: Task
    cuts: list[PlannedCut]
    result: Result
    path: Path | None = None


def plan_cuts(template: Task, cuts: list[Cut], path=None, resolution: float = 0.1, program=None,
              interval: float | None = None, integrator: str = "merson") -> Plan:
    """Plans a batch of cuts, each a calculation ending on its condition, each continuing from
    the state the one before saved and collecting into a fresh receiver.

    ``template`` gives the column, the charge and the mode; its first calculation the flows,
    the charge file (``conc_in``), the report, the chart colours and, unless ``interval`` is
    given, the interval length. Cut i writes ``cut<i>.txt`` (and charts ``cut<i>.bmp``).
    With ``path`` (a folder), the task file and the charge are written there: running the
    program in that folder reproduces the cuts. Returns the ``Plan``. With
    ``integrator="stiff"`` every cut's end is found in one run (see ``end_when``) and the
    plan is run with the stiff integrator.
    """
    if not cuts:
        raise ValueError("cuts: a plan needs at least one cut")
    base = template.calculations[0]
    step = interval if interval is not None else base.interval_length
    task = template.copy()
    task.calculations = []
    vapour, reflux = base.vapour_flow, base.reflux_flow
    for n, cut in enumerate(cuts, start=1):
        vapour = cut.vapour_flow if cut.vapour_flow is not None else vapour
        reflux = cut.reflux_flow if cut.reflux_flow is not None else reflux
        calc = base.with_(final_time=float(cut.max_time),
                          intervals=max(1, int(round(cut.max_time / step))),
                          vapour_flow=vapour, reflux_flow=reflux, fresh_start=n == 1,
                          empty_receiver=n > 1,
                          conc_in=base.conc_in if n == 1 else f"cut{n - 1}.txt",
                          conc_out=f"cut{n}.txt", chart=f"cut{n}.bmp")
        task.calculations.append(calc)
        task = end_when(task, n, cut.condition, resolution=resolution, program=program,
                        integrator=integrator)
    task.validate()
    result = run(task, program=program, integrator=integrator)
    planned = []
    for n, (cut, state) in enumerate(zip(cuts, result.final_states), start=1):
        planned.append(PlannedCut(name=cut.name or f"cut {n}",
                                  final_time=task.calculations[n - 1].final_time,
                                  end_time=state.time, receiver=state.receiver,
                                  receiver_percent=state.receiver_percent.copy(),
                                  top_temperature=state.top_temperature))
    written = None
    if path is not None:
        folder = Path(path)
        folder.mkdir(parents=True, exist_ok=True)
        charge = base.conc_in
        if charge in template.inputs:
            template.inputs[charge].write(folder / charge)
        elif template.folder is not None and (Path(template.folder) / charge).exists():
            if (Path(template.folder) / charge).resolve() != (folder / charge).resolve():
                shutil.copyfile(Path(template.folder) / charge, folder / charge)
        written = task.write(folder / TASK_FILE_NAME)
    return Plan(task=task, cuts=planned, result=result, path=written)
