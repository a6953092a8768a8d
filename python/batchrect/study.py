"""Studies: many variants, each in a folder of its own, on any executor.

The program is a separate process, so threads are enough on one machine; any
``concurrent.futures.Executor`` may be given instead, e.g. a Dask cluster's
``Client.get_executor()``, to spread a study over many machines.
"""

from __future__ import annotations

from concurrent.futures import Executor, ThreadPoolExecutor, as_completed
import os
from pathlib import Path
import sys
import threading
import time
from typing import TYPE_CHECKING, Any, Iterable, Sequence, TextIO

from .errors import Error, TaskError
from .run_folder import FolderError
from .runner import find_program, run, run_stoppable

if TYPE_CHECKING:
    from .result import Result
    from .task import Task

__all__ = ["study", "run_variant", "Progress", "SearchProgress"]


def run_variant(variant: Task | str | Path, program: str | Path | None = None,
                workdir: str | Path | None = None, integrator: str = "merson",
                args: Sequence[str] = (), timeout: float | None = None) -> Result | Error:
    """Runs one variant and returns its ``Result``, or the ``batchrect.Error`` (a
    ``RunError``, the ``TaskError`` of a task that breaks a rule) in its place. A
    programming error is raised as it is.

    A module-level function, so that process pools and clusters can send it to a worker.
    """
    try:
        return run(variant, workdir=workdir, program=program, integrator=integrator, args=args,
                   timeout=timeout)
    except Error as e:
        return e


def _run_variant_here(variant, program, workdir, stop: threading.Event, integrator="merson",
                      args=(), timeout=None):
    # On this machine's threads: a stopped study stops the program at once.
    if stop.is_set():
        raise _Cancelled()
    try:
        return run_stoppable(variant, stop, workdir=workdir, program=program, integrator=integrator,
                             args=args, timeout=timeout)
    except Error as e:
        return e


class _Cancelled(Exception):
    """A variant not started because the study was stopped."""


def redraws_a_line(stream: TextIO) -> bool:
    """Whether ``stream`` shows a line redrawn after a carriage return: a terminal, or a
    notebook's output (an ipykernel stream)."""
    return (hasattr(stream, "isatty") and stream.isatty()) \
        or any(c.__module__.startswith("ipykernel") for c in type(stream).__mro__)


class SearchProgress:
    """A cut search's progress on standard error: one line, redrawn at every run of the
    program, saying what is searched, how many runs it took so far and the final time tried.
    Drawn only where a line can be redrawn (a terminal, a notebook)."""

    def __init__(self, what: str = "search", stream: TextIO | None = None) -> None:
        self.what = what
        self.runs = 0
        self.stream = stream if stream is not None else sys.stderr
        self._width = 0

    def ran(self, final_time: float) -> None:
        """One more run, of the calculation ending at ``final_time`` (min)."""
        self.runs += 1
        text = f"{self.what}: {self.runs} run{'' if self.runs == 1 else 's'}, " \
               f"the last to {final_time:.4g} min"
        self.stream.write("\r" + text.ljust(self._width))
        self._width = len(text)
        self.stream.flush()

    def close(self) -> None:
        """Ends the line."""
        if self._width:
            self.stream.write("\n")
            self.stream.flush()
            self._width = 0


class Progress:
    """A progress bar on standard error: one line redrawn in place on a terminal and in a
    notebook (whose output honours a carriage return), otherwise, in a log file, a plain
    line every tenth of the study."""

    def __init__(self, total: int, stream: TextIO | None = None, width: int = 30) -> None:
        self.total = total
        self.done = 0
        self.failed = 0
        self.stream = stream if stream is not None else sys.stderr
        self.width = width
        self.start = time.monotonic()
        self._tty = redraws_a_line(self.stream)
        self._last_tenth = -1

    def update(self, failed: bool = False) -> None:
        self.done += 1
        self.failed += bool(failed)
        seconds = time.monotonic() - self.start
        text = f"{self.done}/{self.total} runs, {self.failed} failed, {seconds:.0f} s"
        if self._tty:
            filled = self.width * self.done // self.total
            self.stream.write(f"\rstudy [{'#' * filled}{'.' * (self.width - filled)}] {text}")
            if self.done == self.total:
                self.stream.write("\n")
        else:
            tenth = 10 * self.done // self.total
            if tenth != self._last_tenth:
                self._last_tenth = tenth
                self.stream.write(f"study: {text}\n")
        self.stream.flush()


def study(variants: Iterable[Task | str | Path], jobs: int | None = None,
          executor: Executor | None = None, program: str | Path | None = None,
          workdir: str | Path | None = None, progress: bool | None = None,
          run_folders: Iterable[str | Path] | None = None, integrator: str = "merson",
          args: Sequence[str] = (), timeout: float | None = None) -> list[Result | Error]:
    """Runs every variant in a folder of its own, several at a time.

    Parameters
    ----------
    variants : iterable of Task, str or pathlib.Path
        Tasks, task files or task folders.
    jobs : int, optional
        Runs at a time on this machine (default: every core).
    executor : concurrent.futures.Executor, optional
        Runs the variants instead (a Dask cluster's ``Client.get_executor()``, say); it is
        not shut down.
    program : str or pathlib.Path, optional
        The program; by default as ``find_program`` finds it.
    workdir : str or pathlib.Path, optional
        Keep the runs in its sub-folders ``0000``, ``0001``, ...
    progress : bool, optional
        A progress bar on standard error, one line redrawn on a terminal and in a notebook
        (default: for more than three variants).
    run_folders : iterable of str or pathlib.Path, optional
        Each variant's folder instead (no folder twice); otherwise each runs in a temporary
        folder that is removed.
    integrator : {"merson", "stiff"}
        The program's integrator for every variant.
    args : sequence of str
        Options for the program in every run (``["--threads", "2"]``, say).
    timeout : float, optional
        Seconds a run may take; a variant that takes longer gives its ``RunTimeout``.

    Returns
    -------
    list of Result or Error
        One entry per variant, in the order given: its ``Result``, or the
        ``batchrect.Error`` (``RunError``, ``TaskError``) of a variant that failed; a
        failure never stops the others.

    Raises
    ------
    TaskError
        For ``jobs`` that is not a whole number of 1 or more.
    FolderError
        For ``run_folders`` of another length than the variants, or naming one folder twice.
    KeyboardInterrupt
        An interrupt (Ctrl-C) stops the study at once: variants not started are cancelled,
        the programs running on this machine are stopped as Ctrl-C stops them.
    """
    if jobs is not None and (isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 1):
        raise TaskError("jobs", f"{jobs!r} runs at a time; give a whole number of 1 or more, "
                                "or None for every core")
    variants = list(variants)
    exe = find_program(program)
    if progress is None:
        progress = len(variants) > 3
    bar = Progress(len(variants)) if progress and variants else None
    folders: list[str | None] = [None] * len(variants)
    if run_folders is not None:
        named = [str(f) for f in run_folders]
        if len(named) != len(variants):
            raise FolderError(f"run_folders: {len(named)} folders for {len(variants)} "
                              "variants")
        _refuse_twice(named)
        folders = list(named)
    elif workdir is not None:
        folders = [str(Path(workdir) / f"{k:04d}") for k in range(len(variants))]
    own = executor is None
    stop = threading.Event()
    pool: Executor = ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 1) \
        if executor is None else executor
    futures = {}
    try:
        for k, (v, f) in enumerate(zip(variants, folders)):
            if own:
                futures[pool.submit(_run_variant_here, v, exe, f, stop, integrator, args,
                                    timeout)] = k
            else:
                futures[pool.submit(run_variant, v, exe, f, integrator, args, timeout)] = k
        results: list[Any] = [None] * len(variants)
        for future in as_completed(futures):
            k = futures[future]
            results[k] = future.result()
            if bar:
                bar.update(isinstance(results[k], Error))
    except BaseException:
        stop.set()
        for future in futures:
            future.cancel()
        raise
    finally:
        if own:
            pool.shutdown(wait=True, cancel_futures=True)
    return results


def _refuse_twice(folders: list[str]) -> None:
    seen: dict[Path, str] = {}
    for f in folders:
        key = Path(f).resolve()
        if key in seen:
            raise FolderError(f"run_folders: {seen[key]!r} and {f!r} are one folder; every "
                              "variant needs a folder of its own")
        seen[key] = f
