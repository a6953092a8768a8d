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

from .errors import Error, TaskError
from .run_folder import FolderError
from .runner import find_program, run, run_stoppable

__all__ = ["study", "run_variant", "Progress"]


def run_variant(variant, program=None, workdir=None, integrator="merson", args=(), timeout=None):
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


class Progress:
    """A progress bar on standard error: one line redrawn in place on a terminal and in a
    notebook (whose output honours a carriage return), otherwise, in a log file, a plain
    line every tenth of the study."""

    def __init__(self, total: int, stream=None, width: int = 30):
        self.total = total
        self.done = 0
        self.failed = 0
        self.stream = stream if stream is not None else sys.stderr
        self.width = width
        self.start = time.monotonic()
        self._tty = (hasattr(self.stream, "isatty") and self.stream.isatty()) \
            or any(c.__module__.startswith("ipykernel") for c in type(self.stream).__mro__)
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


def study(variants, jobs=None, executor: Executor | None = None, program=None, workdir=None,
          progress=None, run_folders=None, integrator="merson", args=(), timeout=None) -> list:
    """Runs every variant (a ``Task``, a task file or a task folder) in a folder of its own.

    Returns one entry per variant, in the order given: its ``Result``, or the
    ``batchrect.Error`` (``RunError``, ``TaskError``) of a variant that failed; a failure
    never stops the others. A programming error, or a worker lost, is raised.

    ``jobs`` runs at a time on this machine (default: every core); ``executor`` any
    ``concurrent.futures.Executor`` to use instead (it is not shut down). ``workdir``, when
    given, keeps the runs in its sub-folders ``0000``, ``0001``, ...; ``run_folders`` names
    each variant's folder instead (no folder twice); otherwise each runs in a temporary
    folder that is removed. ``progress`` draws a bar on standard error (default: for more
    than three variants). ``integrator`` is the program's integrator for every variant
    ("merson" or "stiff"). ``args`` (``["--threads", "2"]``, say) and ``timeout`` (seconds)
    go to every run as ``run`` takes them: a variant that takes longer gives its
    ``RunTimeout`` in its place.

    An interrupt (Ctrl-C) stops the study at once: variants not started are cancelled, the
    programs running on this machine are stopped as Ctrl-C stops them (status 130), and the
    ``KeyboardInterrupt`` is raised.
    """
    if jobs is not None and (isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 1):
        raise TaskError("jobs", f"{jobs!r} runs at a time; give a whole number of 1 or more, "
                                "or None for every core")
    variants = list(variants)
    exe = find_program(program)
    if progress is None:
        progress = len(variants) > 3
    bar = Progress(len(variants)) if progress and variants else None
    folders = [None] * len(variants)
    if run_folders is not None:
        folders = [str(f) for f in run_folders]
        if len(folders) != len(variants):
            raise FolderError(f"run_folders: {len(folders)} folders for {len(variants)} "
                              "variants")
        _refuse_twice(folders)
    elif workdir is not None:
        folders = [str(Path(workdir) / f"{k:04d}") for k in range(len(variants))]
    own = executor is None
    stop = threading.Event()
    pool = ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 1) if own else executor
    futures = {}
    try:
        for k, (v, f) in enumerate(zip(variants, folders)):
            if own:
                futures[pool.submit(_run_variant_here, v, exe, f, stop, integrator, args,
                                    timeout)] = k
            else:
                futures[pool.submit(run_variant, v, exe, f, integrator, args, timeout)] = k
        results = [None] * len(variants)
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
