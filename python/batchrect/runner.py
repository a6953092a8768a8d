"""Running the program on a task: in a folder of its own, with its table (--csv)."""

from __future__ import annotations

import math
import numbers
from pathlib import Path
import re
import signal
import subprocess
import tempfile
import threading
import time
from typing import Sequence

from .errors import RunError, RunTimeout, TaskError
from .profile import read_profile
from .program import find_program
from .program_check import Problem, program_check, raise_first, task_problems
from .result import Result, final_states_of, read_table
from .run_folder import PROFILE_FILE_NAME, TABLE_FILE_NAME, TASK_FILE_NAME, Prepared, claim
from .task import Task, read_task

__all__ = ["run", "run_stoppable", "check", "RunError", "RunTimeout", "Stopped",
           "find_program", "integrator_args"]

#: Seconds a run asked to stop (SIGTERM) is given to end cleanly before it is killed.
GRACE_SECONDS = 5.0
_POLL_SECONDS = 0.05  # how often a run of a study looks whether the study was stopped

# Console records that belong to an ordinary run; the message of an error is what follows
# the last of them.
_DATA_RECORD = re.compile(r"^[\s0-9.+\-E]*$")
_HEADINGS = (" BATCH RECTIFICATION", " NUMBER OF CALCULATIONS", " NUMBER OF COMPONENTS",
             " QUANTITY IN A CUBE", " INITIAL TIME", " FLOW VAPOR", " FINAL CONCENTRATION VALUES",
             " INPUT CONC_FILE", " CHART")


def console_message(console: str) -> str:
    """The records at the end of the console that are not part of an ordinary run."""
    lines = console.replace("\r\n", "\n").rstrip("\n").split("\n")
    k = len(lines)
    while k > 0 and not (_DATA_RECORD.match(lines[k - 1]) or lines[k - 1].startswith(_HEADINGS)):
        k -= 1
    return "\n".join(line.strip() for line in lines[k:] if line.strip())


def warnings_of(stderr: str) -> list[str]:
    """The warning lines of the program's standard error."""
    return [line for line in stderr.splitlines() if line.startswith("warning:")]


def located_error(stderr: str) -> str:
    """What the program said on standard error besides its warnings: where a reading error was
    found (``conc1.txt:2:5: CONC(2) of stage 1 (real): cannot read "x"``)."""
    return "\n".join(line for line in stderr.splitlines()
                     if line.strip() and not line.startswith("warning:"))


_NORMAL_END = "  TIME PROGRAM END"


def ended_normally(console: str) -> bool:
    """Whether the console ends with the records of a normal end."""
    lines = [line for line in console.splitlines() if line.strip()]
    return bool(lines) and lines[-1].startswith(_NORMAL_END)


def _seconds(timeout):
    if timeout is None:
        return None
    if isinstance(timeout, bool) or not isinstance(timeout, numbers.Real):
        raise TaskError("timeout", f"{timeout!r}: seconds, a finite number above 0")
    seconds = float(timeout)
    if not (math.isfinite(seconds) and seconds > 0):
        raise TaskError("timeout", f"{timeout!r}: seconds, a finite number above 0")
    return seconds


def integrator_args(integrator: str = "merson", rtol: float | None = None,
                    atol: float | None = None) -> list[str]:
    """The program's options for an integrator ("merson" or "stiff") and the stiff one's
    tolerances."""
    if integrator not in ("merson", "stiff"):
        raise TaskError("integrator", f"{integrator!r}: 'merson' or 'stiff'")
    if integrator == "merson":
        if rtol is not None or atol is not None:
            raise TaskError("rtol", "rtol and atol are tolerances of the stiff integrator")
        return []
    args = ["--integrator", "stiff"]
    if rtol is not None:
        args += ["--rtol", repr(float(rtol))]
    if atol is not None:
        args += ["--atol", repr(float(atol))]
    return args


def run(task_or_folder: Task | str | Path, workdir: str | Path | None = None,
        program: str | Path | None = None, args: Sequence[str] = (),
        timeout: float | None = None, integrator: str = "merson", rtol: float | None = None,
        atol: float | None = None, profile: bool = False) -> Result:
    """Runs a task in a folder of its own and reads back everything it wrote.

    The task file and its input files (from ``task.inputs`` or the task's folder) are
    written into the run folder, every name of the task inside it; the program runs there
    with ``--csv`` and the result is read from its table and output files.

    Parameters
    ----------
    task_or_folder : Task, str or pathlib.Path
        A ``Task``, a task file, or a folder holding ``task06.txt``.
    workdir : str or pathlib.Path, optional
        The run folder, kept: new, empty, or a run folder the package made before (it is
        cleaned first, so that a run starts from a clean folder of its own). By default a
        temporary folder, removed once everything is read.
    program : str or pathlib.Path, optional
        The program; by default as ``find_program`` finds it.
    args : sequence of str
        Options for the program, before the task file (``["--threads", "4"]``, say).
    timeout : float, optional
        Seconds: the program is asked to stop (SIGTERM) once it has run that long, killed
        when it has not ended ``GRACE_SECONDS`` later, and ``RunTimeout`` is raised.
    integrator : {"merson", "stiff"}
        The program's integrator (``--integrator``); the stiff one to ``rtol`` and ``atol``
        (``--rtol``, ``--atol``) when given.
    rtol, atol : float, optional
        The stiff integrator's relative and absolute tolerances.
    profile : bool
        Also record every stage at every record (``--profile``), for ``Result.profile``
        and ``plot_profile``.

    Returns
    -------
    Result
        The series per calculation, the final states, the console and the exit status.

    Raises
    ------
    RunError
        The program ended with an error or without its normal end records (``RunTimeout``
        when it took longer than ``timeout``); ``result`` holds the rows computed before.
    TaskError
        The task breaks one of the program's rules before anything runs.
    FolderError
        ``workdir`` holds files that are not the package's.
    """
    return run_stoppable(task_or_folder, None, workdir, program, args, timeout, integrator, rtol, atol,
                         profile)


def run_stoppable(task_or_folder: Task | str | Path, stop: threading.Event | None,
                  workdir: str | Path | None = None, program: str | Path | None = None,
                  args: Sequence[str] = (), timeout: float | None = None,
                  integrator: str = "merson", rtol: float | None = None,
                  atol: float | None = None, profile: bool = False) -> Result:
    """``run``, stopped (as Ctrl-C stops it) as soon as ``stop``, a ``threading.Event``, is
    set: then ``Stopped`` is raised."""
    profile_args = ["--profile", PROFILE_FILE_NAME] if profile else []
    args = [*integrator_args(integrator, rtol, atol), *profile_args, *args]
    exe = find_program(program)
    seconds = _seconds(timeout)
    prepared = Prepared(task_or_folder if isinstance(task_or_folder, Task)
                        else read_task(task_or_folder))
    if workdir is None:
        with tempfile.TemporaryDirectory(prefix="batchrect-") as tmp:
            return _run_in(prepared, Path(tmp), exe, args, seconds, False, stop)
    folder = Path(workdir)
    claim(folder, prepared.names)
    return _run_in(prepared, folder, exe, args, seconds, True, stop)


class Stopped(Exception):
    """A run stopped because the study it belongs to was stopped."""


def _communicate(proc: subprocess.Popen, deadline, stop):
    # The console and standard error once the program has ended; TimeoutExpired once the
    # clock passes ``deadline`` (time.monotonic(), None: no limit); Stopped as soon as
    # ``stop`` (a threading.Event) is set.
    if stop is None:
        return proc.communicate(timeout=None if deadline is None
                                else max(0.0, deadline - time.monotonic()))
    while True:
        if stop.is_set():
            raise Stopped()
        left = None if deadline is None else deadline - time.monotonic()
        step = _POLL_SECONDS if left is None else max(0.0, min(_POLL_SECONDS, left))
        try:
            return proc.communicate(timeout=step)
        except subprocess.TimeoutExpired:
            if deadline is not None and time.monotonic() >= deadline:
                raise


def _wait(proc: subprocess.Popen, deadline, stop=None):
    """The program's console and standard error once it has ended, and whether it was
    stopped for running past ``deadline`` (time.monotonic(), taken before it was started,
    so that the time before the wait began counts too). An interrupt (Ctrl-C), or ``stop``
    set, stops it the way Ctrl-C at its own terminal would, and is passed on."""
    try:
        out, err = _communicate(proc, deadline, stop)
        return out, err, False
    except subprocess.TimeoutExpired:
        proc.send_signal(signal.SIGTERM)
        try:
            out, err = proc.communicate(timeout=GRACE_SECONDS)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
        return out, err, True
    except BaseException:  # KeyboardInterrupt, or the study stopped
        if proc.poll() is None:
            proc.send_signal(signal.SIGINT)
        # Its console is read on while it stops: a full pipe would hold it up.
        try:
            proc.communicate(timeout=GRACE_SECONDS)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
        raise


def _run_in(prepared: Prepared, folder: Path, exe: str, args, seconds, keep: bool,
            stop=None) -> Result:
    task = prepared.task
    prepared.write(folder)
    # Every rule is the program's: its check refuses what a run would stop on before it
    # computes, with the field it concerns.
    raise_first(program_check(exe, folder, TASK_FILE_NAME, ["--csv", TABLE_FILE_NAME], seconds),
                TASK_FILE_NAME)
    since = (folder / TASK_FILE_NAME).stat().st_mtime_ns
    deadline = None if seconds is None else time.monotonic() + seconds
    proc = subprocess.Popen([exe, "--csv", TABLE_FILE_NAME, *map(str, args), TASK_FILE_NAME],
                            cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, errors="replace")
    console, stderr, timed_out = _wait(proc, deadline, stop)
    table = folder / TABLE_FILE_NAME
    series = read_table(table) if table.exists() else []
    states = final_states_of(task, folder, series, since)
    profiles = folder / PROFILE_FILE_NAME
    result = Result(series=series, final_states=states, console=console, stderr=stderr,
                    status=proc.returncode, folder=folder if keep else None, task=task,
                    profiles=read_profile(profiles) if profiles.exists() else None)
    if timed_out:
        said = console_message(console)
        raise RunTimeout("\n".join(filter(None, [f"the run took more than {seconds:g} s", said])),
                         proc.returncode, console, stderr, located_error(stderr),
                         folder if keep else None, result, seconds)
    if proc.returncode != 0 or not ended_normally(console):
        message = console_message(console)
        if proc.returncode == 0:
            message = "\n".join(filter(None, [
                message, "the program ended without its normal end records (TIME PROGRAM END)"]))
        raise RunError(message, proc.returncode, console, stderr, located_error(stderr),
                       folder if keep else None, result)
    return result


def check(task_or_folder: Task | str | Path, program: str | Path | None = None) -> list[Problem]:
    """The program's own check of a task (``batchrect --check``), computing nothing: every
    problem that can be known before the run, warnings included, in the program's order;
    an empty list when there is none.

    A task file (or a folder holding ``task06.txt``) is checked where it is, as the program
    reads it there (a check writes nothing); a ``Task`` as ``run`` writes it, with its
    inputs, in a folder of its own. Each finding is a ``Problem``: the line the check prints
    (``FILE:LINE: message``, a ``str``) with its parts (``file``, ``line``, ``column``,
    ``calculation``, ``variable``, ``error``, ``severity``, ``message``) and the Python
    ``field`` it concerns."""
    if isinstance(task_or_folder, Task):
        return task_problems(task_or_folder, program)
    path = Path(task_or_folder)
    if path.is_dir():
        path = path / TASK_FILE_NAME
    return program_check(find_program(program), path.parent, path.name)
