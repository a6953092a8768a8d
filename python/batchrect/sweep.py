"""A plan over a grid: the same batch planned for every combination of some values.

``plan`` is a function of the grid's names that returns the template and the cuts of one
point: ``plan(reflux_ratio=12, heart_purity=75) -> (template, cuts)``. Every point is planned
by ``plan_cuts`` (each cut searched from the state the one before saved) on an executor, as
``study`` runs its variants; a Dask cluster's ``Client.get_executor()`` spreads the grid over
many machines (``plan`` must then be a module-level function, so that it can be sent).
"""

from __future__ import annotations

from concurrent.futures import Executor, ThreadPoolExecutor, as_completed
import itertools
import os
from typing import TYPE_CHECKING

from .cuts import plan_cuts
from .errors import Error, TaskError
from .runner import integrator_args

if TYPE_CHECKING:
    import pandas

__all__ = ["sweep", "plan_point"]


def plan_point(plan, values: dict, program=None, resolution: float = 0.1,
               integrator: str = "merson", args=(), timeout: float | None = None):
    """The cut report of one point of the grid (a ``pandas.DataFrame``), or the ``Error`` of a
    point whose plan cannot be made (a condition never met, the cube drained, a run longer
    than ``timeout``). ``integrator``, ``args`` and ``timeout`` go to ``plan_cuts``. Module
    level, so that process pools and clusters can send it to a worker."""
    try:
        template, cuts = plan(**values)
        made = plan_cuts(template, cuts, program=program, resolution=resolution,
                         integrator=integrator, args=args, timeout=timeout)
        report = made.report()
        report.attrs["runs"] = made.runs + 1
        return report
    except Error as e:
        return e


def _row(values: dict, report, component: int) -> dict:
    row = dict(values)
    if isinstance(report, Exception):
        row.update(batch_time_min=float("nan"), runs=0,
                   failure=" / ".join(str(report).splitlines()))
        return row
    for r in report.itertuples(index=False):
        if r.cut == "residue":
            continue
        name = r.cut
        row[f"{name}_amount_g"] = r.amount_g
        row[f"{name}_percent_{component}"] = getattr(r, f"percent_{component}")
        row[f"{name}_recovery_{component}"] = getattr(r, f"recovery_{component}")
        row[f"{name}_start_min"] = r.start_min
        row[f"{name}_end_min"] = r.end_min
    row.update(batch_time_min=float(report["end_min"].iloc[-1]),
               runs=report.attrs.get("runs", 0), failure="")
    return row


def sweep(plan, executor: Executor | None = None, jobs: int | None = None, program=None,
          component: int = 3, resolution: float = 0.1, progress=None,
          integrator: str = "merson", args=(), timeout: float | None = None, **grid):
    """Plans the batch ``plan(**point)`` for every combination of the ``grid``'s values and
    returns one ``pandas.DataFrame``, a row per point in the grid's order: the grid's values,
    for each cut (by name) its amount (g), the percentage and recovery of ``component``, its
    start and end (min), the batch time (min), the program's runs, and the failure of a point
    that could not be planned ("" for none).

    ``jobs`` plans at a time on this machine (default: every core), or ``executor`` any
    ``concurrent.futures.Executor`` (not shut down). ``progress`` draws ``study``'s bar on
    standard error (default: for more than three points). ``integrator`` ("merson" or
    "stiff"), ``args`` (the program's options) and ``timeout`` (seconds a run may take) go
    to every point's ``plan_cuts``; a point whose run takes longer fails, as one that cannot
    be planned.
    """
    import pandas as pd
    from .study import Progress
    if not grid:
        raise TaskError("grid", "give the values to sweep as keywords, e.g. reflux_ratio=[8, 12]")
    integrator_args(integrator)  # a wrong name is an error here, not at every point
    args = list(args)
    names = list(grid)
    points = [dict(zip(names, combo)) for combo in itertools.product(*grid.values())]
    if progress is None:
        progress = len(points) > 3
    bar = Progress(len(points)) if progress else None
    own = executor is None
    pool = executor if executor is not None else \
        ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 1)
    # a point's cut report, or the error in its place
    reports: list[pandas.DataFrame | Exception | None] = [None] * len(points)
    try:
        futures = {pool.submit(plan_point, plan, p, program, resolution, integrator,
                               args, timeout): k
                   for k, p in enumerate(points)}
        for future in as_completed(futures):
            k = futures[future]
            try:
                reports[k] = future.result()
            except Exception as e:  # a worker lost: the point's row says what happened
                reports[k] = e
            if bar:
                bar.update(isinstance(reports[k], Exception))
    finally:
        if own:
            pool.shutdown(wait=True)
    return pd.DataFrame([_row(p, r, component) for p, r in zip(points, reports)])
