"""Cuts that end on a condition: the final time of a calculation found by running the program,
and plans of several cuts chained as continuations.

A condition is looked at on the records of one calculation (every interval record and the
final state), never at the calculation's start, which is only the state it was given. The
end sought is the first time at which the condition holds after it has been false: a cut
ends when the head temperature *reaches* 78.5 °C, or the receiver's component 3 *falls*
below 80 %, after the cut has begun.

The search runs only the calculation it searches (see ``search.py``): the calculations before
it are run once, and every trial of its final time continues from the state they saved.
"""

from __future__ import annotations

from dataclasses import dataclass, field
import contextlib
import math
from pathlib import Path
import shutil
import sys
from typing import TYPE_CHECKING, Iterator, Sequence

import numpy as np

from . import _display
from .conditions import (Condition, cube_above, cube_amount_below, cube_below,  # noqa: F401
                         receiver_above, receiver_amount_reaches, receiver_below,
                         recovery_reaches, top_temperature_reaches, vapour_above, vapour_below,
                         vapour_steady)
from .cut import Cut
from .errors import ConditionNotMet, RunError, TaskError
from .result import Result
from .runner import run
from .policies import Step
from .search import Chain, Found, not_met, search_end
from .study import SearchProgress, redraws_a_line
from .task import Calculation, Task, TASK_FILE_NAME, reflux_for

if TYPE_CHECKING:
    import pandas

__all__ = ["Condition", "ConditionNotMet", "top_temperature_reaches", "receiver_amount_reaches",
           "receiver_below", "receiver_above", "vapour_below", "vapour_above", "cube_below",
           "cube_above", "cube_amount_below", "recovery_reaches", "vapour_steady", "end_when",
           "Cut", "Plan", "PlannedCut", "plan_cuts"]


def _resolution(resolution) -> float:
    if isinstance(resolution, bool) or not isinstance(resolution, (int, float)) \
            or not math.isfinite(resolution) or not resolution > 0:
        raise TaskError("resolution", f"{resolution!r}: minutes, a finite number above 0")
    return float(resolution)


def end_when(task: Task, calculation: int, condition: Condition, resolution: float = 0.1,
             program: str | Path | None = None, runs: list[Result] | None = None,
             integrator: str = "merson", args: Sequence[str] = (),
             timeout: float | None = None, progress: bool | None = None) -> Task:
    """The task with calculation ``calculation`` (numbered from 1) ending when ``condition``
    first holds: its final time set to that time (within ``resolution`` min), its number of
    intervals to keep the interval length about what it was. Later calculations are kept.

    The calculations before it run once; the program then runs the calculation itself over
    its final time as the search range, continuing from the state they saved. The first
    record at which the condition holds, after one at which it did not, brackets the end,
    which bisection on the final time then narrows down, until the bracket is ``resolution``
    min wide or can shrink no more. Raises ``ConditionNotMet`` naming the value nearest to
    the condition (and when) when it never becomes true in the range. ``runs``, when a
    list, receives every ``Result`` of the search.

    With ``integrator="stiff"`` the program finds the end itself in one run, to its
    integrator's tolerance instead of ``resolution`` (``stiff_cuts.end_in_run``); a
    condition it cannot take (an ``&``, say) is searched by bisection of stiff runs.

    ``args`` (``["--threads", "2"]``, say) and ``timeout`` (seconds) go to every run of the
    search as ``run`` takes them; a run that takes longer raises its ``RunTimeout``.
    ``progress`` shows the search on standard error, one line redrawn at every run
    (default: where a line can be redrawn, a terminal or a notebook).

    Parameters
    ----------
    task : Task
        The task; it is not changed.
    calculation : int
        The calculation that ends on the condition, numbered from 1.
    condition : Condition
        What ends it.
    resolution : float
        The width (min) the bracket of the end is narrowed to; above 0.
    program : str or pathlib.Path, optional
        The program; by default as ``find_program`` finds it.
    runs : list of Result, optional
        Receives every run of the search.
    integrator : {"merson", "stiff"}
        The program's integrator for the search's runs.
    args : sequence of str
        The program's options for every run.
    timeout : float, optional
        Seconds each run may take.
    progress : bool, optional
        Show the search on standard error (default: on a terminal or in a notebook).

    Returns
    -------
    Task
        A copy of ``task`` with the calculation's final time (min) and intervals set.

    Raises
    ------
    ConditionNotMet
        The condition does not become true within the calculation's final time, or holds
        already at its first record.
    TaskError
        ``calculation`` is not one of the task's, or ``resolution`` is not above 0.
    RunError
        A run of the search failed (``RunTimeout`` when it took longer than ``timeout``).
    """
    resolution = _resolution(resolution)
    index = calculation - 1
    if not 0 <= index < len(task.calculations):
        raise TaskError("calculation", f"{calculation}: the task has {len(task.calculations)}")
    charges_known = all(task.charge(c.conc_in) is not None
                        for c in task.calculations if c.fresh_start)
    task.validate(check_files=charges_known, program=program)  # a search range that runs the cube dry, say
    calc = task.calculations[index]
    if integrator == "stiff":
        end = _stiff_end(task, calculation, condition, program, runs, args, timeout)
        if end is not None:
            out = task.copy()
            out.calculations[index].final_time = end
            out.calculations[index].intervals = max(1, int(round(end / _length(calc))))
            return out
    bar = _search_progress(progress, f"end of calculation {calculation}")
    with Chain(task, program=program, runs=runs, integrator=integrator, args=args,
               timeout=timeout, progress=bar) as chain:
        try:
            chain.extend(task.calculations[:index])
            found = search_end(chain, calc, condition, resolution, charge=_charge_of(task))
        finally:
            if bar is not None:
                bar.close()
    out = task.copy()
    end = out.calculations[index]
    end.final_time, end.intervals = found.final_time, found.intervals
    return out


def _stiff_end(task: Task, calculation: int, condition: Condition, program, runs,
               args: Sequence[str] = (), timeout: float | None = None):
    """The calculation's own time at which the stiff integrator met the condition in a run of
    the task up to it (with the program's options ``args``, within ``timeout`` seconds);
    None for a condition it cannot be given."""
    from .stiff_cuts import end_in_run
    found = end_in_run(task, calculation, condition, program=program, runs=runs, args=args,
                       timeout=timeout)
    if found is None:
        return None
    end_time, result = found
    if end_time is None:
        series = result[calculation]
        calc = task.calculations[calculation - 1]
        raise not_met(f"{condition}: not met within the {calc.final_time:g} min of "
                      f"calculation {calculation}; at its end "
                      f"{', '.join(condition.values(series, len(series) - 1))}; "
                      f"{', '.join(condition.extremes(series))}", "not met")
    return end_time


def _charge_of(task: Task):
    """The batch's charge: that of the first fresh start (None when it is not known)."""
    for c in task.calculations:
        if c.fresh_start:
            return task.charge(c.conc_in)
    return None


@dataclass
class PlannedCut:
    """A cut as the plan found it, read from the saved state at its end.

    Attributes
    ----------
    name : str
        The cut's name (``Cut.name``, else ``cut <i>``).
    final_time : float
        Its calculations' own final times added up (min).
    end_time : float
        The process time at its end (min).
    receiver : float
        What its receiver holds at its end (g).
    receiver_percent : numpy.ndarray
        The receiver's composition at its end (mass %, component i at index i - 1).
    top_temperature : float
        The top tray's temperature at its end (°C).
    calculations : int
        Its calculations: one per stretch of its reflux policy.
    """

    name: str
    final_time: float
    end_time: float
    receiver: float
    receiver_percent: np.ndarray
    top_temperature: float
    calculations: int = 1

    def __repr__(self) -> str:
        return _display.planned_cut_repr(self)


@dataclass
class Plan:
    """A plan of cuts, as ``plan_cuts`` returns it.

    Attributes
    ----------
    task : Task
        The task the program alone reproduces the cuts with.
    cuts : list of PlannedCut
        The cuts as found, in order.
    result : Result
        The run of ``task``.
    path : pathlib.Path or None
        The task file written, when ``plan_cuts`` was given a folder.
    runs : int
        The program's runs the search made (the run of ``task`` not counted).
    pieces : dict
        The saved states of the search, text by file name.

    Examples
    --------
    >>> plan = plan_cuts(template, [Cut(top_temperature_reaches(78.5), 300.0, name="heads"),
    ...                             Cut(receiver_below(3, 70.0), 900.0, name="heart")])
    >>> plan.cuts[1].receiver, plan.report()
    """

    task: Task
    cuts: list[PlannedCut]
    result: Result
    path: Path | None = None
    runs: int = 0
    pieces: dict = field(default_factory=dict, repr=False)  #: saved state text by file name

    def report(self) -> "pandas.DataFrame":
        """The cut report of the plan's run.

        Returns
        -------
        pandas.DataFrame
            ``Result.cuts()`` of ``result``: one row per cut and a last for the residue.
        """
        return self.result.cuts()

    def __repr__(self) -> str:
        return _display.text_of(_display.plan_summary(self))

    def _repr_html_(self) -> str:
        return _display.html_table(*_display.plan_summary(self))


def _search_progress(progress: bool | None, what: str) -> SearchProgress | None:
    """The line a search shows, or None: by default where a line can be redrawn."""
    if progress is None:
        progress = redraws_a_line(sys.stderr)
    return SearchProgress(what) if progress else None


@contextlib.contextmanager
def _closing(bar: SearchProgress | None) -> Iterator[None]:
    try:
        yield
    finally:
        if bar is not None:
            bar.close()


def _steps(cut: Cut) -> list[Step]:
    if cut.policy is not None:
        return list(cut.policy.steps())
    return [Step(None, cut.reflux_ratio)]


def _check_cut(cut: Cut, where: str) -> None:
    if not isinstance(cut.max_time, (int, float)) or isinstance(cut.max_time, bool) \
            or not math.isfinite(cut.max_time) or not cut.max_time > 0:
        raise TaskError(f"{where}.max_time", f"{cut.max_time!r}: min, a finite number above 0")
    if cut.reflux_flow is not None and cut.reflux_ratio is not None:
        raise TaskError(f"{where}.reflux_ratio", "give the reflux as a flow or as a ratio, "
                                                 "not both")
    if cut.reflux_ratio is not None and not cut.reflux_ratio >= 0:
        raise TaskError(f"{where}.reflux_ratio", f"{cut.reflux_ratio!r}: 0 or more")
    if cut.condition is None and cut.policy is None:
        raise TaskError(f"{where}.condition", "a cut needs a condition to end on")


def _cube_at_start(chain: Chain, task: Task, calc: Calculation) -> float:
    """What the cube holds when ``calc`` starts (g)."""
    if calc.fresh_start:
        charge = task.charge(calc.conc_in)
        if charge is None:
            raise TaskError(f"calculations[{len(task.calculations)}].conc_in",
                            f"no charge '{calc.conc_in}' for a fresh start")
        return charge.amount - (task.model_stages - 2) * task.hold_up
    return chain.state(calc.conc_in).cube


# A search range ends where the cube would keep less than this many minutes of its boil-up:
# a cube boiled nearly dry turns the column's equations stiff, and runs there crawl to a halt.
_RESERVE_MINUTES = 10.0


def _capped(max_time: float, draw: float, cube: float, vapour: float) -> float:
    """The search range, shortened where its distillate would leave the cube less than
    ``_RESERVE_MINUTES`` of boil-up (and never more than it holds)."""
    usable = cube - min(_RESERVE_MINUTES * vapour, 0.5 * cube)
    if draw <= 0 or draw * max_time < usable:
        return max_time
    t = usable / draw
    while not draw * t < cube:
        t = math.nextafter(t, 0.0)
    return t


def plan_cuts(template: Task, cuts: list[Cut], path: str | Path | None = None,
              resolution: float = 0.1, program: str | Path | None = None,
              interval: float | None = None, overwrite: bool = False,
              runs: list[Result] | None = None, integrator: str = "merson",
              args: Sequence[str] = (), timeout: float | None = None,
              progress: bool | None = None) -> Plan:
    """Plans a batch of cuts, each collected in a fresh receiver, each ending on its own
    condition, each continuing from the state the one before saved.

    ``template`` gives the column, the charge and the mode; its first calculation the flows,
    the charge file (``conc_in``), the report, the chart colours and, unless ``interval`` is
    given, the interval length. The calculations of cut i write ``cut<i>.txt`` (and chart
    ``cut<i>.bmp``); a cut whose policy changes the reflux has one calculation per stretch,
    the later ones ``cut<i>-<j>.txt``. Every cut is searched from the state the one before
    saved, running only itself. A search range that would draw the cube (nearly) dry is
    shortened to leave it ten minutes of boil-up. With ``path`` (a folder), the task file
    and the charge are written there (existing files only with ``overwrite``): running the program in that
    folder reproduces the cuts. Returns the ``Plan``; ``runs``, when a list, receives every
    ``Result`` of the search. With ``integrator="stiff"`` the program finds the end of a
    cut without a policy in the run itself (see ``end_when``), and the plan runs with the
    stiff integrator. ``args``, ``timeout`` and ``progress`` as for ``end_when``; the line
    names the cut being searched.

    Parameters
    ----------
    template : Task
        The column, the charge, the mode and (its first calculation) the flows, charge file,
        report, chart colours and interval length.
    cuts : list of Cut
        The cuts, in order; at least one.
    path : str or pathlib.Path, optional
        A folder the plan's task file and charge are written to.
    resolution : float
        The width (min) each cut's end is narrowed to; above 0.
    program : str or pathlib.Path, optional
        The program; by default as ``find_program`` finds it.
    interval : float, optional
        The interval length (min); by default the template's.
    overwrite : bool
        Replace a task file already in ``path``.
    runs : list of Result, optional
        Receives every run of the search.
    integrator : {"merson", "stiff"}
        The program's integrator for the search and the plan.
    args : sequence of str
        The program's options for every run.
    timeout : float, optional
        Seconds each run may take.
    progress : bool, optional
        Show the search on standard error (default: on a terminal or in a notebook).

    Returns
    -------
    Plan
        The task that reproduces the cuts, the cuts as found and the run of the task.

    Raises
    ------
    ConditionNotMet
        A cut's condition does not become true within its ``max_time``.
    TaskError
        No cuts, a cut that cannot be run (a ``max_time`` not above 0, a reflux given
        both as flow and ratio, no condition and no policy), no charge for the template's
        first calculation, or a task file in ``path`` without ``overwrite``.
    RunError
        A run of the search failed (``RunTimeout`` when it took longer than ``timeout``).
    """
    resolution = _resolution(resolution)
    if not cuts:
        raise TaskError("cuts", "a plan needs at least one cut")
    for i, cut in enumerate(cuts):
        _check_cut(cut, f"cuts[{i}]")
    folder = _target_folder(template, path, overwrite)
    base = template.calculations[0]
    step_length = interval if interval is not None else base.interval_length
    charge = template.charge(base.conc_in)
    if charge is None:
        raise TaskError("template.calculations[0].conc_in",
                        f"no charge '{base.conc_in}' in template.inputs or "
                        f"{template.folder or 'the template folder'}")
    task = template.copy()
    task.calculations = []
    vapour, reflux = base.vapour_flow, base.reflux_flow
    planned_calcs: list[list[int]] = []
    bar = _search_progress(progress, "plan")
    with Chain(task, program=program, runs=runs, integrator=integrator, args=args,
               timeout=timeout, progress=bar) as chain, _closing(bar):
        for i, cut in enumerate(cuts):
            where = f"cuts[{i}]" + (f" ({cut.name})" if cut.name else "")
            if bar is not None:
                bar.what = f"plan: cut {i + 1} of {len(cuts)}" \
                    + (f" ({cut.name})" if cut.name else "")
            vapour = cut.vapour_flow if cut.vapour_flow is not None else vapour
            reflux = cut.reflux_flow if cut.reflux_flow is not None else reflux
            if cut.reflux_ratio is not None:
                reflux = reflux_for(vapour, cut.reflux_ratio)
            remaining = float(cut.max_time)
            mine = []
            for j, step in enumerate(_steps(cut)):
                if step.reflux_ratio is not None:
                    reflux = reflux_for(vapour, step.reflux_ratio)
                if reflux > vapour:
                    raise TaskError(f"{where}.reflux_flow", f"{reflux!r} g/min is above the "
                                                            f"vapour flow {vapour!r} g/min")
                n = len(task.calculations) + 1
                out = f"cut{i + 1}.txt" if j == 0 else f"cut{i + 1}-{j + 1}.txt"
                calc = base.with_(final_time=remaining, intervals=1, vapour_flow=vapour,
                                  reflux_flow=reflux, fresh_start=n == 1,
                                  empty_receiver=n > 1 and j == 0,
                                  conc_in=base.conc_in if n == 1
                                  else task.calculations[-1].conc_out,
                                  conc_out=out, chart=out[:-4] + ".bmp", name=cut.name)
                draw = calc.distillate_rate
                calc.final_time = _capped(remaining, draw, _cube_at_start(chain, task, calc),
                                          vapour)
                calc.intervals = max(1, int(round(calc.final_time / step_length)))
                found = None
                if integrator == "stiff" and cut.policy is None and cut.condition is not None:
                    whole = task.copy()
                    whole.calculations.append(calc)
                    end = _stiff_end(whole, n, cut.condition, program, runs, args,
                                     timeout)
                    if end is not None:
                        found = chain.run_to(calc, end, max(1, int(round(end / step_length))))
                if found is None:
                    found = _search_step(chain, calc, cut, step, j, resolution, charge, where)
                calc.final_time, calc.intervals = found.final_time, found.intervals
                task.calculations.append(calc)
                chain.append(calc, found)
                mine.append(n)
                remaining -= found.final_time
                ended = cut.condition is not None and bool(
                    cut.condition.holds(found.series, charge)[-1])
                if ended or step.until is None or not remaining > 0:
                    break
            planned_calcs.append(mine)
        pieces = dict(chain.saved)
        searched = chain.runs_made
    task.validate(program=program)
    result = run(task, program=program, integrator=integrator, args=args, timeout=timeout)
    planned = [_planned(cut, i, task, result, numbers)
               for i, (cut, numbers) in enumerate(zip(cuts, planned_calcs))]
    written = _write_plan(template, task, folder) if folder is not None else None
    return Plan(task=task, cuts=planned, result=result, path=written, runs=searched,
                pieces=pieces)


def _search_step(chain: Chain, calc: Calculation, cut: Cut, step: Step, j: int,
                 resolution: float, charge, where: str) -> Found:
    """Finds where one stretch of a cut ends: on its own end or on the cut's condition."""
    ends = [c for c in (step.until if isinstance(step.until, Condition) else None,
                        cut.condition) if c is not None]
    duration = step.until if isinstance(step.until, (int, float)) else None
    if duration is not None:
        calc.final_time = min(calc.final_time, float(duration))
        calc.intervals = max(1, int(round(calc.final_time / _length(calc))))
    # A later stretch starts where the one before ended, with the cut's condition false.
    from_start = j > 0
    if not ends:
        return chain.run_to(calc, calc.final_time, calc.intervals)
    condition = ends[0] if len(ends) == 1 else ends[0] | ends[1]
    try:
        return search_end(chain, calc, condition, resolution, charge=charge,
                          look_at_start=from_start)
    except ConditionNotMet as e:
        if duration is not None and e.kind == "not met":
            return chain.run_to(calc, calc.final_time, calc.intervals)
        if step.on_stuck == "next" and e.kind == "holds already":
            length = _length(calc)
            return chain.run_to(calc, length, 1)
        raise not_met(f"{where}: {e}", e.kind) from None


def _length(calc: Calculation) -> float:
    return calc.interval_length if calc.intervals > 0 and calc.final_time > 0 else 1.0


def _planned(cut: Cut, i: int, task: Task, result: Result, numbers: list[int]) -> PlannedCut:
    state = result.final_states[numbers[-1] - 1]
    if state is None:
        raise RunError(f"calculation {numbers[-1]} of the plan saved no final state",
                       result.status, result.console, result.stderr, folder=result.folder,
                       result=result)
    return PlannedCut(name=cut.name or f"cut {i + 1}",
                      final_time=sum(task.calculations[n - 1].final_time for n in numbers),
                      end_time=state.time, receiver=state.receiver,
                      receiver_percent=state.receiver_percent.copy(),
                      top_temperature=state.top_temperature, calculations=len(numbers))


def _target_folder(template: Task, path, overwrite: bool) -> Path | None:
    """The plan's folder; refused before anything runs when it holds a task file already."""
    if path is None:
        return None
    folder = Path(path)
    existing = folder / TASK_FILE_NAME
    if existing.exists() and not overwrite:
        raise TaskError("path", f"{existing} exists already; give overwrite=True to replace "
                                "it, or another folder")
    return folder


def _write_plan(template: Task, task: Task, folder: Path) -> Path:
    folder.mkdir(parents=True, exist_ok=True)
    charge = template.calculations[0].conc_in
    if charge in template.inputs:
        (folder / charge).write_text(template.inputs[charge].text())
    elif template.folder is not None and (Path(template.folder) / charge).exists():
        source = Path(template.folder) / charge
        if source.resolve() != (folder / charge).resolve():
            shutil.copyfile(source, folder / charge)
    return task.write(folder / TASK_FILE_NAME)
