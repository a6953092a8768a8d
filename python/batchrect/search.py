"""Searching where a calculation ends, running only that calculation.

A continuation reads its whole starting state from the file the calculation before it saved;
what else it takes from the calculations before is the integrator's first trial step, the
first step accepted after the previous calculation's start. That step is settled within the
previous calculation's first interval, which settles it from the step before, and so on back
to the batch's start. So a calculation k continues exactly as in the whole batch when it runs
behind a *lead-in*: every earlier calculation for its first interval only, each from the
state it started from in the batch, the outputs of the lead-in put aside under names of their
own. A trial of calculation k then costs k − 1 intervals more than the calculation itself, in
place of the whole batch before it.
"""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path
import shutil
import tempfile
from typing import TYPE_CHECKING, Sequence

import numpy as np

from .concentration import State, read_state
from .conditions import Condition
from .errors import ConditionNotMet, RunError, RunTimeout
from .result import CalculationSeries, Result
from .runner import run
from .task import Calculation, Task

__all__ = ["Chain", "Found", "search_end"]

# Records of the first run over a calculation of a single interval: enough to bracket an end.
_SCAN_INTERVALS = 10
_LEAD_IN_REPORT = "_lead-in.rep"


@dataclass
class Found:
    """One trial of a calculation: its final time and intervals, its records in that run, the
    run, and the text of the state it saved."""

    final_time: float
    intervals: int
    series: CalculationSeries
    result: Result
    saved: str | None
    error: RunError | None = None  #: the program stopped within the calculation (the
    #: cube drained, say): ``series`` holds the records made before it stopped


class _Saved:
    """A saved state's text, given to a run as one of its input files."""

    def __init__(self, text: str):
        self._text = text

    def text(self) -> str:
        return self._text


def not_met(message: str, kind: str) -> ConditionNotMet:
    """A ``ConditionNotMet`` that tells its kind: "not met" or "holds already"."""
    return ConditionNotMet(message, kind)


if TYPE_CHECKING:
    from .study import SearchProgress


class Chain:
    """The calculations of a batch settled so far, each with the state it saved, and runs of
    one calculation more behind their lead-in.

    ``task`` gives the column, the mode and the inputs (its calculations are not used).
    Used as a context manager: the trials run in a temporary folder removed at the end.
    """

    def __init__(self, task: Task, program=None, runs: list | None = None,
                 integrator: str = "merson", args: Sequence[str] = (),
                 timeout: float | None = None, progress: "SearchProgress | None" = None):
        self.task = task
        self.progress = progress      # told of every run
        self.program = program
        self.integrator = integrator
        self.args = list(args)        # the program's options for every trial run
        self.timeout = timeout        # seconds a trial run may take
        self.runs = runs
        self.runs_made = 0
        self.calcs: list[Calculation] = []   # settled, each reading its own input name
        self.saved: dict[str, str] = {}      # state text by the name it is kept under
        self._latest: dict[str, str] = {}    # a calculation's output name -> where it is kept
        self._cache: dict[str, Found] = {}
        self._tmp: tempfile.TemporaryDirectory | None = None

    @property
    def _folder(self) -> Path:
        """The temporary folder of the trials (while the chain is used as a context manager)."""
        if self._tmp is None:
            raise RuntimeError("a Chain runs its trials only inside its with block")
        return Path(self._tmp.name)

    def __enter__(self) -> "Chain":
        self._tmp = tempfile.TemporaryDirectory(prefix="batchrect-search-")
        return self

    def __exit__(self, *exc: object) -> None:
        if self._tmp is not None:
            self._tmp.cleanup()

    # -- the settled calculations ------------------------------------------------------------

    def _kept(self, n: int) -> str:
        return f"_saved{n}.txt"

    def _settle(self, calc: Calculation, saved: str) -> None:
        n = len(self.calcs) + 1
        kept = calc.with_(conc_in=self._latest.get(calc.conc_in, calc.conc_in))
        self.calcs.append(kept)
        self.saved[self._kept(n)] = saved
        self._latest[calc.conc_out] = self._kept(n)

    def append(self, calc: Calculation, found: Found) -> None:
        """Settles ``calc`` as the next calculation, with the state the trial ``found`` saved.

        A trial the program stopped within saved no state: its error is raised."""
        if found.saved is None:
            raise found.error or RunError("the trial saved no state", 0)
        self._settle(calc, found.saved)

    def extend(self, calcs: list[Calculation]) -> None:
        """Settles the calculations as they are, running them once."""
        if not calcs:
            return
        piece = self._lead_in()
        reads = dict(self._latest)
        for k, c in enumerate(calcs, start=len(self.calcs) + 1):
            piece.calculations.append(c.with_(conc_in=reads.get(c.conc_in, c.conc_in),
                                              conc_out=self._kept(k)))
            reads[c.conc_out] = self._kept(k)
        _, folder = self._run(piece)
        for k, c in enumerate(calcs, start=len(self.calcs) + 1):
            self._settle(c, (folder / self._kept(k)).read_text())
        shutil.rmtree(folder)

    def state(self, name: str) -> State:
        """The state the batch so far saved as ``name`` (the latest calculation's that did)."""
        text = self.saved[self._latest[name]]
        path = self._folder / "state.txt"
        path.write_text(text)
        return read_state(path, self.task.model_stages)

    # -- trials ------------------------------------------------------------------------------

    def _lead_in(self) -> Task:
        piece = self.task.copy()
        piece.calculations = [
            c.with_(final_time=c.final_time / c.intervals, intervals=1,
                    conc_out=f"_lead-in{n}.txt", report=_LEAD_IN_REPORT,
                    chart=f"_lead-in{n}.bmp")
            for n, c in enumerate(self.calcs, start=1)]
        return piece

    def _with_inputs(self, piece: Task) -> Task:
        piece.folder = self.task.folder
        piece.inputs = {**self.task.inputs, **{name: _Saved(self.saved[name])
                                               for name in piece.input_files()
                                               if name in self.saved}}
        return piece

    def _run(self, piece: Task) -> tuple[Result, Path]:
        self.runs_made += 1
        folder = self._folder / f"trial{self.runs_made}"
        result = run(self._with_inputs(piece), workdir=folder, program=self.program,
                     integrator=self.integrator, args=self.args, timeout=self.timeout)
        if self.runs is not None:
            self.runs.append(result)
        if self.progress is not None:
            self.progress.ran(piece.calculations[-1].final_time)
        return result, folder

    def run_to(self, calc: Calculation, final_time: float, intervals: int) -> Found:
        """Runs ``calc`` ending at ``final_time`` in ``intervals``, behind the lead-in (a trial
        made before is not made again)."""
        piece = self._lead_in()
        piece.calculations.append(calc.with_(
            final_time=float(final_time), intervals=int(intervals),
            conc_in=self._latest.get(calc.conc_in, calc.conc_in)))
        key = piece.text()
        n = len(piece.calculations)
        if key not in self._cache:
            try:
                result, folder = self._run(piece)
            except RunTimeout:
                # A trial out of time says nothing of where the condition comes true: the
                # rows it left end wherever the signal found the program.
                raise
            except RunError as e:
                # Records of the calculation made before the program stopped still tell
                # where a condition came true.
                if e.result is None:
                    raise
                partial = [x for x in e.result.series if x.calculation == n]
                if not partial or len(partial[0]) < 2:
                    raise
                self._cache[key] = Found(float(final_time), int(intervals), partial[0],
                                         e.result, None, e)
                return self._cache[key]
            saved = (folder / calc.conc_out).read_text()
            shutil.rmtree(folder)
            self._cache[key] = Found(float(final_time), int(intervals), result[n], result,
                                     saved)
        return self._cache[key]


def _own_times(series: CalculationSeries, final_time: float, intervals: int) -> np.ndarray:
    """The records' times within the calculation (process time less the calculation's start)."""
    own = np.arange(len(series)) * (final_time / intervals)
    own[series.is_final] = final_time
    return own


def search_end(chain: Chain, calc: Calculation, condition: Condition, resolution: float,
               charge=None, look_at_start: bool = False) -> Found:
    """The trial of ``calc`` that ends where ``condition`` first holds after it has not,
    within ``resolution`` min, searched within the calculation's final time.

    The start of the calculation is looked at only with ``look_at_start`` (a stretch that
    goes on collecting into the receiver of the one before). Bisection stops when the
    bracket is ``resolution`` wide or its ends are neighbouring times.
    """
    n = len(chain.calcs) + 1
    interval = calc.interval_length if calc.intervals > 0 and calc.final_time > 0 else 1.0
    scan = calc.intervals if calc.intervals >= 2 else _SCAN_INTERVALS
    first = chain.run_to(calc, calc.final_time, scan)
    series = first.series
    holds = condition.holds(series, charge)
    own = _own_times(series, calc.final_time, scan)
    start = 0 if look_at_start else 1
    false_rows = [k for k in range(start, len(series)) if not holds[k]]
    if not false_rows:
        k = min(start, len(series) - 1)
        raise not_met(f"{condition}: holds already at the first record of calculation {n} "
                      f"({', '.join(condition.values(series, k, charge))}); nothing to search "
                      "for", "holds already")
    after = [k for k in range(false_rows[0] + 1, len(series)) if holds[k]]
    if not after:
        last = len(series) - 1
        if first.error is not None:
            raise not_met(f"{condition}: not met before the program stopped at "
                          f"{series.time[last]:g} min in calculation {n} "
                          f"({' / '.join(first.error.message.splitlines())}); then "
                          f"{', '.join(condition.values(series, last, charge))}; "
                          f"{', '.join(condition.extremes(series, charge))}", "not met")
        raise not_met(f"{condition}: not met within the {calc.final_time:g} min of calculation "
                      f"{n}; at its end {', '.join(condition.values(series, last, charge))}; "
                      f"{', '.join(condition.extremes(series, charge))}", "not met")
    k = after[0]
    lo, hi = float(own[k - 1]), float(own[k])
    if not condition.on_records:
        while hi - lo > resolution:
            mid = 0.5 * (lo + hi)
            if not lo < mid < hi:
                break  # neighbouring times: the bracket can shrink no more
            trial = chain.run_to(calc, mid, max(1, int(round(mid / interval))))
            if condition.holds(trial.series, charge)[-1]:
                hi = mid
            else:
                lo = mid
    return chain.run_to(calc, hi, max(1, int(round(hi / interval))))
