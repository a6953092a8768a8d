"""The program's own check of a task (``batchrect --check --format=json``), as Python
objects: every rule of a task is the program's, and this is where Python learns them.

Each finding becomes a ``Problem``: the line the check prints (a ``str``), with the
record's fields and the Python field it concerns (``calculations[0].reflux_flow``).
"""

from __future__ import annotations

import json
from pathlib import Path
import re
import subprocess
import tempfile
import time
from typing import TYPE_CHECKING, Any, Sequence

from .errors import FreeFormError, RunError, RunTimeout, TaskError
from .program import find_program
from .run_folder import TABLE_FILE_NAME, TASK_FILE_NAME, Prepared

if TYPE_CHECKING:  # for the annotations only: a task checks itself through this module
    from .task import Task

__all__ = ["Problem", "field_of", "program_check", "raise_first", "task_problems"]

# The task file's variables, by the names of its layout, and the fields that hold them.
_TASK_FIELDS = {"NTAR": "stages", "LZ": "hold_up", "NCALC": "calculations", "MODE": "mode",
                "NEWCHART": "new_chart"}
_CALCULATION_FIELDS = {"TEND": "final_time", "NSTEP": "intervals", "FRESH": "fresh_start",
                       "QP": "vapour_flow", "FL": "reflux_flow", "EMPTYLD": "empty_receiver",
                       "input CONC_FILE": "conc_in", "output CONC_FILE": "conc_out",
                       "REP_FILE": "report", "BMP_FILE": "chart"}
_COMPONENT_FIELDS = {"COEF": "multiplier", "ICOL": "colour"}
_INDEXED = re.compile(r"(COEF|ICOL)\((\d+)\)$")


def field_of(record: dict[str, Any]) -> str:
    """The Python field a record of the check concerns, ``""`` when none: the task file's
    variables by their names, a concentration file's values by the calculation that reads
    it (its ``conc_in``)."""
    variable = record.get("variable") or ""
    n = record.get("calculation")
    if variable in _TASK_FIELDS:
        return _TASK_FIELDS[variable]
    if n is None:
        return ""
    where = f"calculations[{n - 1}]"
    if variable in _CALCULATION_FIELDS:
        return f"{where}.{_CALCULATION_FIELDS[variable]}"
    m = _INDEXED.match(variable)
    if m:
        return f"{where}.components[{int(m.group(2)) - 1}].{_COMPONENT_FIELDS[m.group(1)]}"
    return f"{where}.conc_in" if record.get("file") else where


class Problem(str):
    """One finding of the program's check: the line it prints (``FILE:LINE: message``) as
    a ``str``, and its parts: ``file``, ``line``, ``column``, ``calculation``, ``variable``
    (the name in the file's layout), ``error`` (the numbered error, or None), ``severity``
    ("error" or "warning"), ``message``, and ``field``, the Python field concerned."""

    record: dict[str, Any]
    file: str
    line: int | None
    column: int | None
    calculation: int | None
    variable: str
    error: int | None
    severity: str
    message: str
    field: str

    def __new__(cls, record: dict[str, Any]) -> "Problem":
        place = ""
        if record.get("file"):
            place = record["file"]
            for part in ("line", "column"):
                if record.get(part):
                    place += f":{record[part]}"
            place += ": "
        warning = "warning: " if record.get("severity") == "warning" else ""
        self = super().__new__(cls, place + warning + record.get("message", ""))
        self.record = dict(record)
        self.file = record.get("file", "")
        self.line = record.get("line")
        self.column = record.get("column")
        self.calculation = record.get("calculation")
        self.variable = record.get("variable", "")
        self.error = record.get("error")
        self.severity = record.get("severity", "error")
        self.message = record.get("message", "")
        self.field = field_of(record)
        return self

    def __reduce__(self):
        return (Problem, (self.record,))

    @property
    def is_error(self) -> bool:
        return self.severity != "warning"


def program_check(exe: str, folder: Path, task_file: str, args: Sequence[str] = (),
                  timeout: float | None = None) -> list[Problem]:
    """The program's check of ``task_file`` in ``folder``, every finding in its order.

    Raises ``RunError`` when the program does not give a check (it fails, or its output
    is not the check's), ``RunTimeout`` when it takes longer than ``timeout`` seconds
    (it is killed: a check writes nothing)."""
    command = [exe, "--check", "--format=json", *map(str, args), task_file]
    # The time limit counts from before the check is started: a check that ends while this
    # thread waits to be run again is not one that took no time.
    deadline = None if timeout is None else time.monotonic() + timeout
    with subprocess.Popen(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL) as proc:
        try:
            raw_out, raw_err = proc.communicate(
                timeout=None if deadline is None else max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            seconds = float(timeout or 0.0)
            raise RunTimeout(f"the check of the task took more than {seconds:g} s", -9,
                             timeout=seconds) from None
        except BaseException:
            proc.kill()
            raise
    out = raw_out.decode("utf-8", "surrogateescape")
    err = raw_err.decode("utf-8", "replace")
    try:
        records = json.loads(out)["problems"] if proc.returncode in (0, 1) else None
    except (ValueError, KeyError, TypeError):
        records = None
    if not isinstance(records, list) or (proc.returncode == 1) != any(
            r.get("severity") != "warning" for r in records):
        text = " / ".join(line for line in (out + err).splitlines() if line.strip())
        raise RunError(text or "the program gave no check of the task", proc.returncode,
                       out, err)
    return [Problem(r) for r in records]


def raise_first(problems: list[Problem], task_file: str) -> None:
    """Raises the first problem (not a warning) as an error of the package: a file that
    cannot be read as a ``FreeFormError``, anything else as a ``TaskError`` naming the
    field. Every finding rides along in ``problems``."""
    errors = [p for p in problems if p.is_error]
    if not errors:
        return
    p = errors[0]
    if p.column and p.line is not None and p.file and p.file != task_file:
        # "CONC(2) of stage 1 (real): cannot read ..." without the variable, which it names
        problem = p.message.split("): ", 1)[1] if p.message.startswith(p.variable + " (") \
            else p.message
        raise FreeFormError(p.file, p.line, problem, p.column, p.variable, problems)
    raise TaskError(p.field, str(p), problems, p.error, p.variable)


def task_problems(task: Task, program: str | Path | None = None) -> list[Problem]:
    """The findings of the program's check of a task written with its inputs into a
    folder of its own, as ``run`` writes it."""
    exe = find_program(program)
    prepared = Prepared(task)
    with tempfile.TemporaryDirectory(prefix="batchrect-check-") as tmp:
        folder = Path(tmp)
        prepared.write(folder)
        return program_check(exe, folder, TASK_FILE_NAME, ["--csv", TABLE_FILE_NAME])
