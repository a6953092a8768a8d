"""The set-up page's plan: the column, the charge and the cuts as the forms hold them, made
into the package's Task and conditions, and an existing task made back into the forms.

A form's value is JSON (numbers may arrive as text); every problem is reported against the
form field it belongs to, so that the page can show it beside that field.
"""

from __future__ import annotations

from dataclasses import dataclass, field
import math
import re
from typing import Any

import numpy as np

from .. import cuts as cut_conditions
from ..concentration import Charge
from ..errors import TaskError
from ..task import COMPONENTS, Calculation, Task, reflux_for

__all__ = ["CONDITIONS", "FormErrors", "Plan", "parse_plan", "plan_of_task", "field_of_task_error",
           "DEFAULT_PLAN"]

CHARGE_FILE = "conc1.txt"
REPORT_FILE = "rep.txt"
MAX_CUTS = 20

# End conditions the form offers: key -> (words, needs a component, the package's condition).
CONDITIONS = {
    "top_temperature_reaches": ("top-tray temperature reaches (°C)", False,
                                lambda i, v: cut_conditions.top_temperature_reaches(v)),
    "receiver_amount_reaches": ("receiver holds (g)", False,
                                lambda i, v: cut_conditions.receiver_amount_reaches(v)),
    "receiver_below": ("in the receiver, component below (%)", True,
                       cut_conditions.receiver_below),
    "receiver_above": ("in the receiver, component above (%)", True,
                       cut_conditions.receiver_above),
    "vapour_below": ("in the top vapour, component below (%)", True,
                     cut_conditions.vapour_below),
    "vapour_above": ("in the top vapour, component above (%)", True,
                     cut_conditions.vapour_above),
    "cube_amount_below": ("cube holds less than (g)", False,
                          lambda i, v: cut_conditions.cube_amount_below(v)),
    "cube_below": ("in the cube, component below (%)", True, cut_conditions.cube_below),
    "cube_above": ("in the cube, component above (%)", True, cut_conditions.cube_above),
    "recovery_reaches": ("recovery of the component reaches (% of its charge)", True,
                         cut_conditions.recovery_reaches),
    "vapour_steady": ("top vapour steady: no % changes by more than, per record", False,
                      lambda i, v: cut_conditions.vapour_steady(v)),
}

# The default example's column and charge, as one cut of 600 min.
INTEGRATORS = {"merson": "exact (Runge–Kutta–Merson), every output as specified",
               "stiff": "stiff (BDF), for tall columns and small hold-ups"}

DEFAULT_PLAN = {
    "stages": 5, "hold_up": 12.0, "interval": 10.0, "integrator": "merson",
    "charge": {"amount": 5000.0, "percentages": [2, 3, 40, 2, 3, 2, 2, 42, 2, 2]},
    "cuts": [{"name": "whole batch", "vapour_flow": 50.0, "reflux_kind": "flow",
              "reflux": 45.0, "end_kind": "time", "time": 600.0,
              "condition": "top_temperature_reaches", "component": 3, "value": 85.0,
              "fresh_receiver": True}],
}


class FormErrors(Exception):
    """Problems found in the forms: form field -> message (``""`` for the plan as a whole),
    and the lines of the program's check when it found them."""

    def __init__(self, errors: dict[str, str], problems=()):
        super().__init__("; ".join(f"{k}: {v}" if k else v for k, v in errors.items()))
        self.errors = errors
        self.problems = [str(p) for p in problems]


@dataclass
class Plan:
    """A plan made from the forms: the task of its cuts (each cut one calculation, ending at
    its own time or, for a cut that ends on a condition, at its search range), the cut
    names, and the condition of every cut that ends on one (None for those that end by time)."""

    task: Task
    names: list[str]
    conditions: list = field(default_factory=list)
    integrator: str = "merson"
    interval: float = 10.0

    def cuts(self) -> list[cut_conditions.Cut] | None:
        """The plan as the package's plan of cuts, when it is one: every cut ending on a
        condition and collecting into a fresh receiver (None otherwise)."""
        calcs = self.task.calculations
        if any(c is None for c in self.conditions) or \
                any(not c.empty_receiver for c in calcs[1:]):
            return None
        return [cut_conditions.Cut(condition, c.final_time, reflux_flow=c.reflux_flow,
                                   vapour_flow=c.vapour_flow, name=c.name)
                for condition, c in zip(self.conditions, calcs)]


def _number(form: dict, key: str, errors: dict, where: str, whole: bool = False):
    raw: Any = form.get(key)   # as the page sent it: a number, a text, or nothing
    try:
        if isinstance(raw, bool):
            raise ValueError
        x = float(raw) if not isinstance(raw, str) else float(raw.strip())
    except (TypeError, ValueError):
        errors[where] = "a number is needed"
        return None
    if not math.isfinite(x):
        errors[where] = "a finite number is needed"
        return None
    if whole:
        if x != int(x):
            errors[where] = "a whole number is needed"
            return None
        return int(x)
    return x


def parse_plan(form: dict, program=None) -> Plan:
    """The plan of the forms, checked by the package and the program's own check
    (``program``); raises ``FormErrors`` naming the form fields."""
    errors: dict[str, str] = {}
    stages = _number(form, "stages", errors, "stages", whole=True)
    hold_up = _number(form, "hold_up", errors, "hold_up")
    interval = _number(form, "interval", errors, "interval")
    if interval is not None and not interval > 0:
        errors["interval"] = "minutes between records, above 0"
    integrator = form.get("integrator") or "merson"
    if integrator not in INTEGRATORS:
        errors["integrator"] = f"one of {', '.join(INTEGRATORS)}"
    charge_form = form.get("charge") or {}
    amount = _number(charge_form, "amount", errors, "charge.amount")
    raw_percent = charge_form.get("percentages") or []
    percentages = []
    for i in range(COMPONENTS):
        values = {"p": raw_percent[i] if i < len(raw_percent) else None}
        percentages.append(_number(values, "p", errors, f"charge.percentages.{i}"))
    cut_forms = form.get("cuts") or []
    if not cut_forms:
        errors["cuts"] = "a plan needs at least one cut"
    if len(cut_forms) > MAX_CUTS:
        errors["cuts"] = f"at most {MAX_CUTS} cuts"
        cut_forms = cut_forms[:MAX_CUTS]
    calculations, names, conditions = [], [], []
    for n, c in enumerate(cut_forms):
        where = f"cuts.{n}."
        name = " ".join(str(c.get("name") or f"cut {n + 1}").split())[:40]
        vapour = _number(c, "vapour_flow", errors, where + "vapour_flow")
        kind = c.get("reflux_kind", "flow")
        if kind not in ("flow", "ratio"):
            errors[where + "reflux_kind"] = "a reflux flow or a reflux ratio"
        reflux_value = (float("inf") if kind == "ratio" and str(c.get("reflux")).strip().lower()
                        in ("inf", "total", "∞") else _number(c, "reflux", errors, where + "reflux"))
        if kind == "ratio" and reflux_value is not None and not reflux_value >= 0:
            errors[where + "reflux"] = "a reflux ratio of 0 or more"
        end_kind = c.get("end_kind", "time")
        time = _number(c, "time", errors, where + "time")
        condition = None
        if end_kind == "condition":
            key = c.get("condition")
            if key not in CONDITIONS:
                errors[where + "condition"] = "choose a condition"
            else:
                _, needs_component, make = CONDITIONS[key]
                value = _number(c, "value", errors, where + "value")
                component = (_number(c, "component", errors, where + "component", whole=True)
                             if needs_component else 0)
                if needs_component and component is not None and not 1 <= component <= COMPONENTS:
                    errors[where + "component"] = f"a component 1 ... {COMPONENTS}"
                elif value is not None and component is not None:
                    condition = make(component, value)
        elif end_kind != "time":
            errors[where + "end_kind"] = "by time or by a condition"
        names.append(name)
        conditions.append(condition)
        if None in (vapour, reflux_value, time, interval) or where + "reflux_kind" in errors:
            continue
        calculations.append(Calculation(
            name=name, final_time=time, intervals=max(1, int(round(time / interval))), vapour_flow=vapour,
            reflux_flow=reflux_value if kind == "flow" else reflux_for(vapour, reflux_value),
            conc_in=CHARGE_FILE if n == 0 else f"cut{n}.txt", conc_out=f"cut{n + 1}.txt",
            report=REPORT_FILE, chart=f"cut{n + 1}.bmp", fresh_start=n == 0,
            empty_receiver=n > 0 and bool(c.get("fresh_receiver", True))))
    if errors:
        raise FormErrors(errors)
    task = Task(stages=stages, hold_up=hold_up, calculations=calculations,
                inputs={CHARGE_FILE: Charge(amount, np.asarray(percentages, dtype=float))})
    try:
        task.validate(check_files=True, program=program)
    except TaskError as e:
        found = [p for p in e.problems if p.is_error]
        errors = {}
        for p in found:
            errors.setdefault(field_of_task_error(p.field, p.message, p.error), p.message)
        if not found:  # a rule Python keeps to write the file
            errors[field_of_task_error(e.field, e.problem, e.number)] = e.problem
        raise FormErrors(errors, e.problems) from None
    return Plan(task=task, names=names, conditions=conditions, integrator=integrator,
                interval=interval)


_CALCULATION_FIELD = re.compile(r"calculations\[(\d+)\](?: \(calculation \d+\))?\.(\w+)")
_TASK_TO_FORM = {"final_time": "time", "intervals": "time", "vapour_flow": "vapour_flow",
                 "reflux_flow": "reflux", "empty_receiver": "fresh_receiver",
                 "conc_in": "time"}


def field_of_task_error(task_field: str, problem: str = "", number: int | None = None) -> str:
    """The form field of a task field the package names (``calculations[1].reflux_flow`` is
    the reflux of the second cut), with the program's error number when it has one; ``""``
    for the plan as a whole."""
    m = _CALCULATION_FIELD.match(task_field or "")
    if m:
        if m.group(2) == "conc_in" and m.group(1) == "0":
            # the charge's percentages (error 7), or trays that take the whole charge
            return "charge.sum" if number == 7 else "charge.amount"
        return f"cuts.{m.group(1)}.{_TASK_TO_FORM.get(m.group(2), 'time')}"
    if task_field in ("stages", "hold_up"):
        return task_field
    if task_field.startswith("charge"):
        return "charge.amount" if problem.startswith("amount") else "charge.sum"
    return ""


def plan_of_task(task: Task) -> dict:
    """The forms of an existing task: its column, the charge of its first calculation and one
    cut, ending by time, per calculation."""
    first = task.calculations[0]
    if not first.fresh_start:
        raise ValueError("the task's first calculation continues from a saved state; "
                         "the set-up page starts from a charge")
    charge = task.charge(first.conc_in)
    if charge is None:
        raise ValueError(f"the charge '{first.conc_in}' the task names is not there")
    cuts = []
    for n, c in enumerate(task.calculations):
        cuts.append({"name": c.name or f"calculation {n + 1}",
                     "vapour_flow": c.vapour_flow, "reflux_kind": "flow",
                     "reflux": c.reflux_flow, "end_kind": "time", "time": c.final_time,
                     "condition": "top_temperature_reaches", "component": 3, "value": 85.0,
                     "fresh_receiver": n == 0 or c.empty_receiver or c.fresh_start})
    return {"stages": task.stages, "hold_up": task.hold_up, "integrator": "merson",
            "interval": first.interval_length if first.final_time > 0 else 10.0,
            "charge": {"amount": charge.amount,
                       "percentages": [float(x) for x in charge.percentages]},
            "cuts": cuts}
