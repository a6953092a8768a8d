"""What a job does: a plan run (its cut searches, then the plan's own run in the job's folder)
and a comparison (the plan at each of a few values of one variable)."""

from __future__ import annotations

from dataclasses import dataclass
import math
from pathlib import Path
from typing import Any

from ..cuts import end_when, plan_cuts
from ..result import Result
from ..runner import run_stoppable
from ..task import Task
from .jobs import Job, StopRequested
from .plan_form import Plan

__all__ = ["PlanRun", "run_plan", "COMPARE_VARIABLES", "vary", "run_comparison", "Comparison"]

RESOLUTION = 0.1  # min: how closely a cut's end on a condition is searched


@dataclass
class PlanRun:
    """A plan's run: the task the program ran (every cut's end found), its cut names and the
    result read back from the job's run folder."""

    task: Task
    names: list[str]
    result: Result
    folder: Path


def _check_stop(job: Job) -> None:
    if job.stopping:
        raise StopRequested("stopped from the page")


def _searched(job: Job, plan: Plan, label: str) -> Task:
    """The plan's task with the end of every cut that ends on a condition found: by the
    package's plan of cuts where the plan is one (each cut searched from the state the one
    before saved), else cut by cut in order."""
    cuts = plan.cuts()
    if cuts is not None:
        job.phase, job.horizon = f"{label}searching the cuts' ends", None
        template = plan.task.copy()
        template.calculations = template.calculations[:1]
        return plan_cuts(template, cuts, resolution=RESOLUTION, program=job.launcher,
                         interval=plan.interval, integrator=plan.integrator).task
    task = plan.task
    for n, condition in enumerate(plan.conditions, start=1):
        if condition is None:
            continue
        _check_stop(job)
        job.phase = f"{label}searching the end of {plan.names[n - 1]} ({condition})"
        job.horizon = sum(c.final_time for c in task.calculations[:n])
        task = end_when(task, n, condition, resolution=RESOLUTION, program=job.launcher,
                        integrator=plan.integrator)
    return task


def run_plan(job: Job, plan: Plan, folder: Path | None = None, label: str = "") -> PlanRun:
    """Finds the end of every cut that ends on a condition, then runs the whole plan in
    ``folder`` (default: the job's ``run`` folder)."""
    task = (_searched(job, plan, label) if any(c is not None for c in plan.conditions)
            else plan.task)
    _check_stop(job)
    job.phase = f"{label}running the plan"
    job.horizon = sum(c.final_time for c in task.calculations)
    folder = folder or job.folder / "run"
    result = run_stoppable(task, job.stopped, workdir=folder, program=job.launcher,
                           integrator=plan.integrator, profile=True)
    (folder / "console.txt").write_text(result.console)
    return PlanRun(task=task, names=list(plan.names), result=result, folder=folder)


# Variables a comparison may vary: key -> (words, how a value is set in the forms).
COMPARE_VARIABLES = {
    "reflux": "reflux of cut 1 (as its form gives it: flow or ratio)",
    "vapour_flow": "vapour flow of every cut (g/min)",
    "stages": "stages (cube and trays)",
    "hold_up": "hold-up per tray (g)",
    "amount": "charge (g)",
}
MAX_VALUES = 6


def vary(form: dict, variable: str, value: float) -> dict:
    """The forms with one variable set to ``value``."""
    out: dict[str, Any] = {**form, "charge": dict(form.get("charge") or {}),
           "cuts": [dict(c) for c in form.get("cuts") or []]}
    if variable == "reflux":
        out["cuts"][0]["reflux"] = value
    elif variable == "vapour_flow":
        for c in out["cuts"]:
            c["vapour_flow"] = value
    elif variable == "amount":
        out["charge"]["amount"] = value
    elif variable in ("stages", "hold_up"):
        out[variable] = value
    else:
        raise ValueError(f"{variable!r}: not a variable to compare")
    return out


@dataclass
class Comparison:
    """A plan at several values of one variable: each value's run, or the error in its place."""

    variable: str
    values: list[float]
    runs: list[PlanRun | str]  # the message of its failure in place of a run


def run_comparison(job: Job, variable: str, plans: list[tuple[float, Plan]]) -> Comparison:
    """Runs the plan at every value, one after the other, each in a folder of its own."""
    from ..errors import Error
    runs: list[PlanRun | str] = []
    for k, (value, plan) in enumerate(plans):
        _check_stop(job)
        label = f"{variable} = {value:g} ({k + 1} of {len(plans)}): "
        try:
            runs.append(run_plan(job, plan, job.folder / f"value{k + 1}", label))
        except (Error, ValueError) as e:
            if job.stopping:
                raise StopRequested("stopped from the page") from e
            runs.append(str(e))
    return Comparison(variable, [v for v, _ in plans], runs)


def finite_values(text: str) -> list[float]:
    """The values of a comparison, as typed: numbers separated by commas or blanks."""
    values = []
    for part in text.replace(",", " ").split():
        x = float(part)
        if not math.isfinite(x):
            raise ValueError(f"{part}: not a finite number")
        values.append(x)
    if not 2 <= len(values) <= MAX_VALUES:
        raise ValueError(f"give 2 ... {MAX_VALUES} values")
    return values
