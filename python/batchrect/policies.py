"""Reflux policies: how the reflux ratio changes within one cut.

Every change of the ratio is a calculation of its own, continuing into the same receiver, so
the task file a plan writes reproduces the policy with the program alone.

- ``Schedule``: steps of (until, ratio): at ``ratio`` for a duration (min) or until a
  condition holds; the last step runs until the cut's own condition.
- ``ConstantPurity``: the classic variable-reflux operation: the ratio is raised, rung by
  rung of a ladder, each time a component's share of the top vapour falls below a target;
  at the top rung the cut ends when it falls below once more (or on the cut's condition).
- ``startup``: a cut at total reflux until the top vapour is steady.
"""

from __future__ import annotations

from dataclasses import dataclass
import math
from typing import Protocol

from .conditions import Condition, vapour_below, vapour_steady
from .cut import Cut
from .errors import TaskError

__all__ = ["Step", "Schedule", "ConstantPurity", "startup"]


@dataclass(frozen=True)
class Step:
    """One stretch of a cut at one reflux ratio: ``until`` a condition, for a duration
    (min), or, for None, until the cut's own condition. ``on_stuck`` "next": a condition
    already true at every record of the stretch ends it after its first interval."""

    until: object
    reflux_ratio: float | None
    on_stuck: str = "fail"


def _ratio(where: str, r) -> float:
    if isinstance(r, bool) or not isinstance(r, (int, float)) or not r >= 0:
        raise TaskError(where, f"{r!r}: a reflux ratio, 0 or more (math.inf for total reflux)")
    return float(r)


class Policy(Protocol):
    """What drives a cut's reflux: its stretches, in order (a ``Schedule``, say)."""

    def steps(self) -> list[Step]: ...


@dataclass(frozen=True)
class Schedule:
    """Reflux steps within one cut: ``steps`` a list of (until, ratio), ``until`` a duration
    (min) or a ``Condition``; the last step's ``until`` may be None (until the cut's
    condition). The cut's condition ends the cut in whichever step it comes."""

    steps_: tuple

    def __init__(self, steps):
        steps = tuple(tuple(s) for s in steps)
        if not steps:
            raise TaskError("schedule", "a schedule needs at least one step")
        for k, (until, ratio) in enumerate(steps):
            _ratio(f"schedule[{k}] ratio", ratio)
            last = k == len(steps) - 1
            if until is None and not last:
                raise TaskError(f"schedule[{k}]", "only the last step may run until the cut's "
                                                  "own condition")
            if until is not None and not isinstance(until, Condition) and not (
                    isinstance(until, (int, float)) and not isinstance(until, bool)
                    and math.isfinite(until) and until > 0):
                raise TaskError(f"schedule[{k}]", f"{until!r}: a duration (min, above 0), a "
                                                  "condition, or None")
        object.__setattr__(self, "steps_", steps)

    def steps(self) -> list[Step]:
        return [Step(until, float(ratio)) for until, ratio in self.steps_]


@dataclass(frozen=True)
class ConstantPurity:
    """Hold component ``component``'s mass % in the top vapour at ``percent`` or above by
    raising the reflux ratio each time it falls below: through ``ratios`` (a ladder, rising),
    or from ``start`` by ``factor`` per rung up to ``max_ratio``."""

    component: int
    percent: float
    ratios: tuple = ()
    start: float | None = None
    factor: float | None = None
    max_ratio: float | None = None

    def ladder(self) -> list[float]:
        if self.ratios:
            rungs = [_ratio("ratios", r) for r in self.ratios]
        else:
            if self.start is None or self.factor is None or self.max_ratio is None:
                raise TaskError("ConstantPurity", "give ratios=[...], or start, factor and "
                                                  "max_ratio")
            if not self.factor > 1:
                raise TaskError("factor", f"{self.factor!r}: above 1")
            rungs, r = [], _ratio("start", self.start)
            top = _ratio("max_ratio", self.max_ratio)
            while r <= top * (1 + 1e-12):
                rungs.append(r)
                r *= self.factor
        if any(b <= a for a, b in zip(rungs, rungs[1:])):
            raise TaskError("ratios", f"{rungs}: a ladder rises")
        return rungs

    def steps(self) -> list[Step]:
        below = vapour_below(self.component, self.percent)
        return [Step(below, r, on_stuck="next") for r in self.ladder()]


def startup(max_time: float, change: float = 0.01, name: str = "start-up") -> Cut:
    """A start-up cut at total reflux until the top vapour is steady within ``change``
    percentage points per interval (``vapour_steady``), searched within ``max_time`` min."""
    return Cut(vapour_steady(change), max_time=max_time, reflux_ratio=math.inf, name=name)
