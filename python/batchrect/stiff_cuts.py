"""Cut ends found in the run: with the stiff integrator the program itself locates where a
condition is met (``--stop-when``, by the integrator's root finding), so one run gives the
end that bisection would narrow down in several.

``end_in_run`` is what ``cuts.end_when`` calls for ``integrator="stiff"``; it returns None
for a condition the program cannot locate itself (an ``&`` of two conditions), and
``end_when`` then searches by bisection as for the exact integrator.
"""

from __future__ import annotations

import re
from typing import Sequence

from .runner import integrator_args, run
from .result import Result
from .task import Task

__all__ = ["stop_when_texts", "end_in_run"]

_ENDED = re.compile(r"^batchrect: calculation (\d+) ended after (\S+) min \(process time (\S+) min\): (.*)$",
                    re.MULTILINE)


def stop_when_texts(condition, calculation: int) -> list[str] | None:
    """The ``--stop-when`` options of a condition of ``cuts`` for calculation ``calculation``:
    one per threshold of an ``|``; None when the condition holds an ``&``."""
    from .conditions import _Either, _Threshold  # the conditions live there
    if type(condition) is _Either:
        a = stop_when_texts(condition.a, calculation)
        b = stop_when_texts(condition.b, calculation)
        return None if a is None or b is None else a + b
    if not isinstance(condition, _Threshold) or len(condition.components) > 1:
        return None
    component = condition.components[0] if condition.components else 0
    quantity = {"top_temperature": "head", "receiver": "receiver",
                "receiver_percent": f"receiver%{component}",
                "vapour_percent": f"vapour%{component}"}.get(condition.quantity)
    if quantity is None:
        return None
    return [f"{calculation}:{quantity}{condition.relation}{condition.value!r}"]


def end_in_run(task: Task, calculation: int, condition, program=None, runs: list | None = None,
               rtol: float | None = None, atol: float | None = None, args: Sequence[str] = (),
               timeout: float | None = None) -> tuple[float | None, Result] | None:
    """Where ``condition`` is first met in calculation ``calculation`` (from 1), found in one
    run of the task up to that calculation with the stiff integrator: ``(time, result)``
    with the calculation's own time in min, or None for a condition not met within the
    calculation's final time, and the run's ``Result``. None in place of the pair when the
    condition cannot be given to the program. ``args`` (the program's other options) and
    ``timeout`` (seconds) go to the run as ``run`` takes them."""
    texts = stop_when_texts(condition, calculation)
    if texts is None:
        return None
    t = task.copy()
    t.calculations = t.calculations[:calculation]
    options = [*integrator_args("stiff", rtol, atol), *args]
    for text in texts:
        options += ["--stop-when", text]
    result = run(t, program=program, args=options, timeout=timeout)
    if runs is not None:
        runs.append(result)
    for m in _ENDED.finditer(result.stderr):
        if int(m.group(1)) == calculation:
            return float(m.group(2)), result
    return None, result
