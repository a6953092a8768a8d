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
import numbers
import os
from typing import TYPE_CHECKING, Iterable

from .cuts import plan_cuts
from .errors import Error, TaskError
from .runner import integrator_args
from .task import COMPONENTS

if TYPE_CHECKING:
    import pandas

__all__ = ["sweep", "plan_point"]


def plan_point(plan, values: dict, program=None, resolution: float = 0.1,
               integrator: str = "merson", args=(), timeout: float | None = None):
    """The cut report of one point of the grid, or the error of a point whose plan cannot be
    made. Module level, so that process pools and clusters can send it to a worker.

    Parameters
    ----------
    plan : callable
        ``plan(**values) -> (template, cuts)``.
    values : dict
        The point: {name: value}.
    program, resolution, integrator, args, timeout
        As ``plan_cuts`` takes them.

    Returns
    -------
    pandas.DataFrame or Error
        The plan's cut report (``Plan.report()``), the program's runs it took in
        ``attrs["runs"]``; or, in its place, the package's error that kept the plan from
        being made (a condition never met, the cube drained, a run longer than
        ``timeout``).
    """
    try:
        template, cuts = plan(**values)
        made = plan_cuts(template, cuts, program=program, resolution=resolution,
                         integrator=integrator, args=args, timeout=timeout)
        report = made.report()
        report.attrs["runs"] = made.runs + 1
        return report
    except Error as e:
        return e


def _components(component, components) -> list[int]:
    """The components whose percentage and recovery each cut reports, in the order asked
    (a component asked twice once): ``component`` (default 3), or ``components``, a list
    of numbers or "all"."""
    if component is not None and components is not None:
        raise TaskError("components", "give component or components, not both")
    if isinstance(components, str):
        if components != "all":
            raise TaskError("components", f"{components!r}: component numbers, or 'all'")
        return list(range(1, COMPONENTS + 1))
    if components is None:
        where, asked = "component", [3 if component is None else component]
    else:
        where = "components"
        try:
            asked = list(components)
        except TypeError:
            raise TaskError(where, f"{components!r}: a list of component numbers, or 'all'") \
                from None
    if not asked:
        raise TaskError(where, "name at least one component")
    out: list[int] = []
    for i in asked:
        if isinstance(i, bool) or not isinstance(i, numbers.Integral) \
                or not 1 <= int(i) <= COMPONENTS:
            raise TaskError(where, f"{i!r}: a component number 1 ... {COMPONENTS}")
        if int(i) not in out:
            out.append(int(i))
    return out


def _row(values: dict, report, components: list[int]) -> dict:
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
        for i in components:
            row[f"{name}_percent_{i}"] = getattr(r, f"percent_{i}")
        for i in components:
            row[f"{name}_recovery_{i}"] = getattr(r, f"recovery_{i}")
        row[f"{name}_start_min"] = r.start_min
        row[f"{name}_end_min"] = r.end_min
    row.update(batch_time_min=float(report["end_min"].iloc[-1]),
               runs=report.attrs.get("runs", 0), failure="")
    return row


def sweep(plan, executor: Executor | None = None, jobs: int | None = None, program=None,
          component: int | None = None, resolution: float = 0.1, progress=None,
          integrator: str = "merson", args=(), timeout: float | None = None,
          components: Iterable[int] | str | None = None, **grid):
    """Plans the batch ``plan(**point)`` for every combination of the grid's values, each
    point by ``plan_cuts``, side by side.

    A point that cannot be planned (a condition never met, the cube drained, a run longer
    than ``timeout``) is a row that says why; it stops none of the others.

    Parameters
    ----------
    plan : callable
        ``plan(**point) -> (template, cuts)``, a function of the grid's names; a
        module-level function when ``executor`` sends it to other processes.
    executor : concurrent.futures.Executor, optional
        Plans the points (not shut down); a Dask cluster's ``client.get_executor()``, say.
    jobs : int, optional
        Points at a time without ``executor``; default every core.
    program : str or pathlib.Path, optional
        The program; by default as ``find_program`` finds it.
    component : int, optional
        The component (1 ... 10) whose percentage and recovery each cut reports; default 3.
    resolution : float
        The width (min) each cut's end is narrowed to.
    progress : bool, optional
        ``study``'s bar on standard error; by default for more than three points.
    integrator : {"merson", "stiff"}
        The program's integrator for every point.
    args : sequence of str
        The program's options for every run.
    timeout : float, optional
        Seconds a run may take.
    components : sequence of int or "all", optional
        The components whose percentages and recoveries each cut reports, in place of
        ``component``: ``[1, 3]``, say, or "all" for the ten.
    **grid
        {name: values}: the grid, every combination of the values planned.

    Returns
    -------
    pandas.DataFrame
        A row per point, in the grid's order (the last name varying fastest): the grid's
        values; for each cut by name ``<cut>_amount_g``, ``<cut>_percent_<i>`` for each
        component i asked (mass %), ``<cut>_recovery_<i>`` for each (% of the charge's
        component i), ``<cut>_start_min`` and ``<cut>_end_min``; ``batch_time_min``,
        ``runs`` (the program's runs of the point) and ``failure`` ("" for a point that
        was planned).

    Raises
    ------
    TaskError
        No grid, an unknown ``integrator``, a component that is not one of 1 ... 10, or
        both ``component`` and ``components``; before anything is planned.

    Examples
    --------
    >>> table = sweep(plan, reflux_ratio=[6, 9, 12, 16, 24], heart_purity=[70, 75])
    >>> table[["reflux_ratio", "heart_purity", "heart_amount_g", "heart_percent_3"]]
    >>> every = sweep(plan, reflux_ratio=[9, 12], heart_purity=[75], components="all")
    >>> every.filter(like="heart_percent_")    # heart_percent_1 ... heart_percent_10
    """
    import pandas as pd
    from .study import Progress
    if not grid:
        raise TaskError("grid", "give the values to sweep as keywords, e.g. reflux_ratio=[8, 12]")
    integrator_args(integrator)  # a wrong name is an error here, not at every point
    reported = _components(component, components)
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
    return pd.DataFrame([_row(p, r, reported) for p, r in zip(points, reports)])
