"""Running the program on a task: in a folder of its own, with its table (--csv)."""

from __future__ import annotations

import os
from pathlib import Path
import re
import shutil
import subprocess
import tempfile

from .errors import RunError
from .result import Result, TABLE_FILE_NAME, final_states_of, read_table
from .task import TASK_FILE_NAME, Task, read_task

__all__ = ["run", "check", "RunError", "find_program"]

_PACKAGE = Path(__file__).resolve().parent


def find_program(program=None) -> str:
    """The program to run: ``program``, else ``$BATCHRECT_PROGRAM``, else the source tree's
    ``build/batchrect``, else the one installed beside this package, else ``batchrect`` on PATH."""
    if program:
        return str(program)
    if os.environ.get("BATCHRECT_PROGRAM"):
        return os.environ["BATCHRECT_PROGRAM"]
    # python/batchrect in the source tree -> its build folder
    candidates = [_PACKAGE.parent.parent / "build" / "batchrect"]
    # Installed: <prefix>/lib/python3*/<site>/batchrect -> <prefix>/bin/batchrect
    if len(_PACKAGE.parents) > 3:
        candidates.append(_PACKAGE.parents[3] / "bin" / "batchrect")
    for c in candidates:
        if c.is_file() and os.access(c, os.X_OK):
            return str(c)
    found = shutil.which("batchrect")
    if found:
        return found
    raise FileNotFoundError("no batchrect program: pass program=..., set BATCHRECT_PROGRAM, "
                            "build the source tree (build/batchrect) or install it on PATH")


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


def _prepare(task_or_folder, folder: Path) -> Task:
    if isinstance(task_or_folder, Task):
        task = task_or_folder
    else:
        task = read_task(task_or_folder)
    task.validate(check_files=False)
    source = Path(task.folder) if task.folder is not None else None
    for name in task.input_files():
        if name in task.inputs:
            task.inputs[name].write(folder / name)
        elif source is not None and (source / name).is_file():
            if (source / name).resolve() != (folder / name).resolve():
                shutil.copyfile(source / name, folder / name)
    (folder / TASK_FILE_NAME).write_text(task.text())
    return task


def run(task_or_folder, workdir=None, program=None, args=(), timeout=None) -> Result:
    """Runs a task (a ``Task``, a task file or a folder holding ``task06.txt``).

    The run takes place in ``workdir`` (created when missing; kept) or else in a temporary
    folder that is removed once everything is read. The task file and its input files
    (from ``task.inputs`` or the task's folder) are written there, the program runs with
    ``--csv`` and the result is read from its table and output files. ``args`` go to the
    program before the task file (``["--threads", "4"]``, say).

    Raises ``RunError`` when the program ends with an error, ``ValueError`` when the task
    breaks one of the program's rules before anything runs.
    """
    exe = find_program(program)
    if workdir is None:
        with tempfile.TemporaryDirectory(prefix="batchrect-") as tmp:
            return _run_in(task_or_folder, Path(tmp), exe, args, timeout, keep=False)
    folder = Path(workdir)
    folder.mkdir(parents=True, exist_ok=True)
    return _run_in(task_or_folder, folder, exe, args, timeout, keep=True)


def _run_in(task_or_folder, folder: Path, exe: str, args, timeout, keep: bool) -> Result:
    task = _prepare(task_or_folder, folder)
    proc = subprocess.run([exe, "--csv", TABLE_FILE_NAME, *map(str, args), TASK_FILE_NAME],
                          cwd=folder, capture_output=True, text=True, errors="replace",
                          timeout=timeout)
    table = folder / TABLE_FILE_NAME
    series = read_table(table) if table.exists() else []
    if proc.returncode != 0:
        partial = Result(series=series, final_states=[], console=proc.stdout, stderr=proc.stderr,
                         status=proc.returncode, folder=folder if keep else None, task=task)
        raise RunError(console_message(proc.stdout), proc.returncode, proc.stdout, proc.stderr,
                       located_error(proc.stderr), folder if keep else None, partial)
    states = final_states_of(task, folder, len(task.calculations))
    return Result(series=series, final_states=states,
                  console=proc.stdout, stderr=proc.stderr, status=proc.returncode,
                  folder=folder if keep else None, task=task)


def check(task_or_folder, program=None) -> list[str]:
    """The program's own check of a task (``batchrect --check``), computing nothing: every
    problem that can be known before the run, one line each (``FILE:LINE: message``),
    warnings included; an empty list when there is none."""
    exe = find_program(program)
    with tempfile.TemporaryDirectory(prefix="batchrect-check-") as tmp:
        folder = Path(tmp)
        _prepare(task_or_folder, folder)
        proc = subprocess.run([exe, "--check", TASK_FILE_NAME], cwd=folder, capture_output=True,
                              text=True, errors="replace")
    lines = [line for line in (proc.stdout + proc.stderr).splitlines() if line.strip()]
    if proc.returncode not in (0, 1):
        raise RunError(" / ".join(lines), proc.returncode, proc.stdout, proc.stderr)
    return lines
