"""Optimal operation: the values of a plan's decision variables that maximise (or minimise)
what the batch is worth, every evaluation a real plan made with the program.

``plan(**values)`` gives the template and the cuts for the variables' values, as for
``sweep``. ``optimise`` searches the variables' box with scipy's differential evolution
(``method="global"``) or from a start with Nelder–Mead (``method="local"``); a plan that
breaks a constraint, or that cannot be made at all (a condition never met, the cube
drained), is infeasible and scored by a penalty, never an error. Points whose plan is the
same are planned once (a cache keyed by the plan's text).
"""

from __future__ import annotations

from concurrent.futures import Executor, Future, ThreadPoolExecutor
from dataclasses import dataclass, field
import math
import os
from pathlib import Path
import sys
import time
from typing import TYPE_CHECKING, Any

import numpy as np

from .cuts import Plan, _target_folder, _write_plan, plan_cuts
from .errors import Error, TaskError
from .measures import Constraint, Measure
from .runner import integrator_args
from .sweep import plan_point
from .task import Task

if TYPE_CHECKING:
    import pandas

__all__ = ["Objective", "maximise", "minimise", "optimise", "Optimum"]

# Scores the search minimises: a feasible plan scores its objective (negated to maximise);
# one that breaks a constraint scores above every feasible one, by how far it breaks them;
# one that cannot be made scores above all.
_INFEASIBLE = 1.0e9
_FAILED = 1.0e12


@dataclass(frozen=True)
class Objective:
    """A measure to maximise or to minimise; made by ``maximise`` or ``minimise``.

    Parameters
    ----------
    measure : Measure
        What the batch is worth (``batchrect.measures``).
    sense : {"max", "min"}
        Which way it should go.
    """

    measure: Measure
    sense: str  # "max" or "min"

    def score(self, value: float) -> float:
        """The score the search minimises for a feasible plan worth ``value``."""
        return -value if self.sense == "max" else value


def maximise(measure: Measure) -> Objective:
    """The objective of making ``measure`` as large as the constraints allow.

    Parameters
    ----------
    measure : Measure
        A measure of the cut report (``batchrect.measures``).

    Returns
    -------
    Objective

    Examples
    --------
    >>> from batchrect.measures import production_rate
    >>> from batchrect.optimise import maximise
    >>> goal = maximise(production_rate("heart"))
    """
    return Objective(measure, "max")


def minimise(measure: Measure) -> Objective:
    """The objective of making ``measure`` as small as the constraints allow.

    Parameters
    ----------
    measure : Measure
        A measure of the cut report (``batchrect.measures``).

    Returns
    -------
    Objective
    """
    return Objective(measure, "min")


def _timed_point(plan, values, program, resolution, integrator="merson", args=(), timeout=None):
    start = time.perf_counter()
    report = plan_point(plan, values, program, resolution, integrator, args, timeout)
    return report, time.perf_counter() - start


@dataclass
class Optimum:
    """What the search found: the best variables' values and the objective there, whether that
    plan meets every constraint (else it is the least-violating one), the plan itself (its
    task, run and cut report), and the history of every evaluation.

    Attributes
    ----------
    values : dict
        {variable name: value} of the best plan found.
    value : float
        The objective's measure there (NaN when nothing was planned).
    feasible : bool
        Whether that plan meets every constraint.
    message : str
        What the search found, in words: the best value, that no plan met every constraint,
        or that none could be made.
    plan : Plan or None
        The best plan, made again with the program (None when no plan could be made).
    history : pandas.DataFrame
        One row per evaluation, in order: the variables, ``objective``, ``feasible``,
        ``score``, ``wall_time_s``, ``cached``, ``failure``, ``runs`` and one column per
        constraint holding its measure's value.
    objective : Objective
        What was maximised or minimised.
    constraints : tuple of Constraint
        What every feasible plan meets.
    runs : int
        The program's runs of the whole search.
    template : Task or None
        The best plan's template, from which ``write`` writes its task file.
    """

    values: dict
    value: float
    feasible: bool
    message: str
    plan: Plan | None
    history: object                      #: a pandas.DataFrame, one row per evaluation
    objective: Objective
    constraints: tuple = ()
    runs: int = 0                        #: the program's runs of the whole search
    template: Task | None = field(default=None, repr=False)

    @property
    def result(self):
        """The run of the best plan (a ``Result``; None when no plan could be made)."""
        return self.plan.result if self.plan else None

    def report(self):
        """The best plan's cut report (``Result.cuts()``; None when no plan could be
        made)."""
        return self.plan.report() if self.plan else None

    def write(self, folder: str | Path, overwrite: bool = False) -> Path:
        """Writes the best plan's task file and charge into ``folder``; the program alone,
        run there, reproduces the plan.

        Parameters
        ----------
        folder : str or pathlib.Path
            Where to write; made when missing.
        overwrite : bool
            Replace a task file already there.

        Returns
        -------
        pathlib.Path
            The task file written.

        Raises
        ------
        TaskError
            No plan could be made, the optimum holds no template, or ``folder`` holds a
            task file and ``overwrite`` is not given.
        """
        if self.plan is None:
            raise TaskError("optimum", "no plan could be made at any point searched")
        if self.template is None:
            raise TaskError("optimum", "the optimum holds no template to write its plan from")
        target = _target_folder(self.template, folder, overwrite)
        if target is None:
            raise TaskError("folder", "give the folder to write the plan into")
        return _write_plan(self.template, self.plan.task, target)

    def plot_history(self, ax=None):
        """Each evaluation's objective in order, infeasible ones marked, the best feasible
        value so far as a line.

        Parameters
        ----------
        ax : matplotlib.axes.Axes, optional
            Draws into it; by default into a new figure.

        Returns
        -------
        matplotlib.figure.Figure
        """
        import matplotlib.pyplot as plt
        if ax is None:
            fig, ax = plt.subplots(figsize=(7, 4), layout="constrained")
        else:
            fig = ax.figure
        h = self.history
        ok = h["feasible"].to_numpy(bool)
        n = np.arange(1, len(h) + 1)
        y = h["objective"].to_numpy(float)
        ax.plot(n[ok], y[ok], "o", label="feasible")
        ax.plot(n[~ok], y[~ok], "x", color="grey", label="infeasible")
        best = np.where(ok, y if self.objective.sense == "max" else -y, -np.inf)
        best = np.maximum.accumulate(best)
        if self.objective.sense == "min":
            best = -best
        ax.step(n, np.where(np.isfinite(best), best, np.nan), where="post", color="C3",
                label="best feasible so far")
        ax.set(xlabel="evaluation", ylabel=self.objective.measure.name)
        ax.grid(alpha=0.3)
        ax.legend()
        return fig


class _Bar:
    """A progress line on standard error: plans made and the best feasible value so far."""

    def __init__(self, total: int, stream=None):
        self.total, self.done, self.best = total, 0, None
        self.stream = stream if stream is not None else sys.stderr
        self.start = time.monotonic()
        self._tty = hasattr(self.stream, "isatty") and self.stream.isatty()

    def update(self, best) -> None:
        self.done += 1
        shown = "none yet" if best is None else f"{best:.6g}"
        text = (f"optimise: {self.done}/{self.total} plans, best feasible {shown}, "
                f"{time.monotonic() - self.start:.0f} s")
        self.stream.write(("\r" + text) if self._tty else text + "\n")
        self.stream.flush()


class _Search:
    def __init__(self, plan, bounds, objective, constraints, pool, program, resolution,
                 max_runs, bar, planning: dict):
        self.plan, self.bounds = plan, bounds
        self.names = list(bounds)
        self.objective, self.constraints = objective, tuple(constraints)
        self.pool, self.program, self.resolution = pool, program, resolution
        self.max_runs, self.bar = max_runs, bar
        self.planning = planning      # integrator, args and timeout of every plan_cuts
        self.cache: dict[str, tuple] = {}
        self.rows: list[dict] = []

    def values(self, unit) -> dict:
        return {n: lo + float(min(max(u, 0.0), 1.0)) * (hi - lo)
                for n, u, (lo, hi) in zip(self.names, unit, self.bounds.values())}

    def _key(self, values: dict) -> str:
        try:
            template, cuts = self.plan(**values)
            return template.text() + repr(cuts)
        except Error as e:
            return f"error: {e}"

    def _judge(self, report) -> tuple[float, float, list, bool, str]:
        if isinstance(report, Exception):
            return math.nan, _FAILED, [math.nan] * len(self.constraints), False, \
                " / ".join(str(report).splitlines())
        try:
            value = self.objective.measure(report)
            held = [c.measure(report) for c in self.constraints]
        except Error as e:
            return math.nan, _FAILED, [math.nan] * len(self.constraints), False, str(e)
        broken = sum(c.violation(v) for c, v in zip(self.constraints, held))
        if broken > 0:
            return value, _INFEASIBLE + broken, held, False, ""
        return value, self.objective.score(value), held, True, ""

    def best_feasible(self):
        values = [r["objective"] for r in self.rows if r["feasible"]]
        if not values:
            return None
        return max(values) if self.objective.sense == "max" else min(values)

    def batch(self, units) -> list[float]:
        points = [self.values(u) for u in units]
        keys = [self._key(p) for p in points]
        todo: dict[str, Future[Any]] = {}
        for k, p in zip(keys, points):
            if k not in self.cache and k not in todo and not k.startswith("error: "):
                if self.max_runs is not None and len(self.cache) + len(todo) >= self.max_runs:
                    continue
                todo[k] = self.pool.submit(_timed_point, self.plan, p, self.program,
                                           self.resolution, **self.planning)
        for k, future in todo.items():
            try:
                self.cache[k] = future.result()
            except Exception as e:  # a worker lost, say: the point's row says what happened
                self.cache[k] = (e, 0.0)
        scores = []
        for k, p in zip(keys, points):
            report: pandas.DataFrame | Exception
            if k.startswith("error: "):
                report, seconds, cached = TaskError("plan", k[7:]), 0.0, False
            elif k in self.cache:
                (report, seconds), cached = self.cache[k], k not in todo
            else:  # beyond the budget: not planned
                scores.append(_FAILED)
                continue
            value, score, held, feasible, failure = self._judge(report)
            row = dict(p)
            row.update(objective=value, feasible=feasible, score=score,
                       wall_time_s=seconds, cached=cached, failure=failure,
                       runs=0 if isinstance(report, Exception) or cached
                       else report.attrs.get("runs", 0))
            for c, v in zip(self.constraints, held):
                row[str(c)] = v
            self.rows.append(row)
            if self.bar:
                self.bar.update(self.best_feasible())
            scores.append(score)
        return scores


def _bounds(variables: dict) -> dict:
    if not variables:
        raise TaskError("variables", "give at least one decision variable with its bounds")
    out = {}
    for name, b in variables.items():
        try:
            lo, hi = (float(x) for x in b)
        except (TypeError, ValueError):
            raise TaskError(f"variables[{name!r}]", f"{b!r}: bounds (low, high)") from None
        if not (math.isfinite(lo) and math.isfinite(hi) and lo < hi):
            raise TaskError(f"variables[{name!r}]", f"{b!r}: finite bounds, low below high")
        out[name] = (lo, hi)
    return out


def optimise(plan, variables: dict, objective: Objective, constraints=(),
             executor: Executor | None = None, jobs: int | None = None, method: str = "global",
             max_runs: int | None = None, seed=None, progress: bool = True, program=None,
             resolution: float = 0.1, start: dict | None = None,
             popsize: int = 8, polish: bool = True, integrator: str = "merson",
             args=(), timeout: float | None = None) -> Optimum:
    """Searches the variables' box for the plan ``plan(**values)`` that is best by
    ``objective`` among those that meet every constraint.

    Every evaluation is a plan made with the program (``plan_cuts``). A plan that breaks a
    constraint, or that cannot be made (a condition never met, the cube drained, a run
    longer than ``timeout``), is infeasible and scored by a penalty, never raised; when no
    plan meets the constraints the optimum is the one that breaks them least, and says so.
    Points whose plan is the same are planned once.

    Parameters
    ----------
    plan : callable
        ``plan(**values) -> (template, cuts)`` for ``plan_cuts``; a module-level function
        when ``executor`` sends it to other processes.
    variables : dict
        {name: (low, high)}: the decision variables and their bounds.
    objective : Objective
        ``maximise(measure)`` or ``minimise(measure)``.
    constraints : sequence of Constraint
        Measures compared with bounds (``purity("heart", 3) >= 75``).
    executor : concurrent.futures.Executor, optional
        Makes the plans (not shut down); by default ``jobs`` threads.
    jobs : int, optional
        Plans at a time without ``executor``; default every core.
    method : {"global", "local"}
        Differential evolution over the box, a population of ``popsize`` per variable
        planned side by side each generation; or Nelder–Mead from ``start``, one plan at a
        time.
    max_runs : int, optional
        The most plans to make (each plan is several runs of the program); by default
        about ``popsize`` · 10 per variable (global) or 40 per variable (local).
    seed : int, optional
        Makes the global search repeat itself.
    progress : bool
        A line on standard error: plans made and the best feasible value so far.
    program : str or pathlib.Path, optional
        The program; by default as ``find_program`` finds it.
    resolution : float
        The width (min) each cut's end is narrowed to.
    start : dict, optional
        {name: value} the local search starts from; default the middle of the box.
    popsize : int
        The global search's population per variable.
    polish : bool
        End a global search with Nelder–Mead from its best point, on a quarter of
        ``max_runs`` kept for it.
    integrator : {"merson", "stiff"}
        The program's integrator for every plan, the best one's included.
    args : sequence of str
        The program's options for every run.
    timeout : float, optional
        Seconds a run may take; a plan with a longer run cannot be made.

    Returns
    -------
    Optimum
        The best values, the objective there, whether it is feasible, its plan and the
        history of every evaluation.

    Raises
    ------
    TaskError
        An unknown ``method`` or ``integrator``, an objective that is not an
        ``Objective``, a constraint that is not a ``Constraint``, or no variables or
        bounds that are not finite with the low below the high.

    Examples
    --------
    >>> found = optimise(plan, {"heart_ratio": (6.0, 24.0)},
    ...                  maximise(production_rate("heart")),
    ...                  constraints=[purity("heart", 3) >= 75], max_runs=32, seed=1)
    >>> found.values, found.value, found.feasible
    """
    from scipy.optimize import differential_evolution
    if method not in ("global", "local"):
        raise TaskError("method", f"{method!r}: 'global' or 'local'")
    if not isinstance(objective, Objective):
        raise TaskError("objective", "say maximise(measure) or minimise(measure)")
    constraints = tuple(constraints)
    for c in constraints:
        if not isinstance(c, Constraint):
            raise TaskError("constraints", f"{c!r}: a measure compared with a bound "
                                           "(purity('heart', 3) >= 75)")
    bounds = _bounds(variables)
    integrator_args(integrator)  # a wrong name is an error here, not a failure of every plan
    planning = dict(integrator=integrator, args=list(args), timeout=timeout)
    dims = len(bounds)
    own = executor is None
    pool = executor if executor is not None else \
        ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 1)
    if method == "global":
        planned = max_runs or popsize * dims * 10
    else:
        planned = max_runs or 40 * dims
    search = _Search(plan, bounds, objective, constraints, pool, program, resolution, max_runs,
                     _Bar(planned) if progress else None, planning)
    try:
        unit_box = [(0.0, 1.0)] * dims
        if method == "global":
            population = popsize * dims
            kept = planned // 4 if polish else 0
            generations = max(1, (planned - kept) // population - 1)
            differential_evolution(lambda u: search.batch([u])[0], unit_box, seed=seed,
                                   popsize=popsize, maxiter=generations, polish=False,
                                   updating="deferred", init="latinhypercube", tol=1e-4,
                                   workers=lambda f, units: search.batch(list(units)))
            left = planned - len(search.cache)
            if polish and left >= dims + 2 and search.rows:
                best = min(search.rows, key=lambda r: r["score"])
                x0 = np.array([(best[n] - lo) / (hi - lo) for n, (lo, hi) in bounds.items()])
                _nelder_mead(search, x0, unit_box, left, step=0.05)
        else:
            x0 = np.array([(start[n] - lo) / (hi - lo) if start and n in start else 0.5
                           for n, (lo, hi) in bounds.items()])
            _nelder_mead(search, x0, unit_box, planned, step=0.25)
    finally:
        if own:
            pool.shutdown(wait=True)
        if progress and search.bar and search.bar._tty:
            search.bar.stream.write("\n")
    return _optimum(search, plan, objective, constraints, program, resolution, planning)


def _nelder_mead(search: _Search, x0: np.ndarray, box, plans: int, step: float) -> None:
    """Nelder–Mead on the unit box from ``x0``, its first simplex ``step`` wide along every
    variable (inwards at an edge), at most ``plans`` plans more."""
    from scipy.optimize import minimize
    dims = len(x0)
    simplex = [x0] + [np.clip(x0 + step * np.eye(dims)[i], 0, 1) if x0[i] <= 1 - step
                      else x0 - step * np.eye(dims)[i] for i in range(dims)]
    budget = len(search.cache) + plans
    minimize(lambda u: search.batch([u])[0] if len(search.cache) < budget else _FAILED, x0,
             method="Nelder-Mead", bounds=box,
             options={"maxfev": 3 * plans, "xatol": 1e-4, "fatol": 1e-4,
                      "initial_simplex": simplex})


def _optimum(search: _Search, plan, objective, constraints, program, resolution,
             planning: dict) -> Optimum:
    import pandas as pd
    history = pd.DataFrame(search.rows)
    runs = int(history["runs"].sum()) if len(history) else 0
    if history.empty:
        return Optimum({}, math.nan, False, "nothing was planned", None, history, objective,
                       constraints, runs)
    best = history.loc[history["score"].idxmin()]
    values = {n: float(best[n]) for n in search.names}
    feasible = bool(best["feasible"])
    made = None
    template = None
    if best["score"] < _FAILED:
        template, cuts = plan(**values)
        made = plan_cuts(template, cuts, program=program, resolution=resolution, **planning)
    if feasible:
        message = f"best of {len(history)} evaluations: {objective.measure.name} " \
                  f"{best['objective']:.6g}"
    elif made is not None:
        message = ("no plan met every constraint; the one that breaks them least is "
                   "reported")
    else:
        message = "no plan could be made at any point searched"
    return Optimum(values, float(best["objective"]), feasible, message, made, history,
                   objective, constraints, runs, template)
