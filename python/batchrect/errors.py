"""What the package raises for a user's mistake or a failed run: one family, ``Error``.

``except batchrect.Error`` catches every one of them and nothing else: a programming error
(a ``TypeError`` from a caller's own code, say) is never dressed up as one.

- ``TaskError``: a field of a task that cannot be written, or that the program's check
  refuses; names the field (``calculations[0].reflux_flow``).
- ``FreeFormError``: a file that cannot be read as the program reads it; names the file,
  line, column and the variable being read.
- ``RunError``: the program ended with an error, or without its normal end records;
  holds the status, the console's message, the located error and the rows computed.
- ``RunTimeout``: a ``RunError`` for a run stopped because it took too long.
- ``FolderError``: a folder that holds files not the package's, or one given for two runs.
- ``ConditionNotMet``: a condition that does not become true within a calculation.

Every one of them can be pickled, so a run on a worker process or another machine gives the
same error back.
"""

from __future__ import annotations

from pathlib import Path
from typing import TYPE_CHECKING, Any, Iterable

if TYPE_CHECKING:
    from .result import Result

__all__ = ["Error", "TaskError", "FreeFormError", "RunError", "RunTimeout", "FolderError",
           "ConditionNotMet"]


class Error(Exception):
    """The base of everything the package raises for a user's mistake or a failed run."""

    # The constructor's arguments, in its order (set by every subclass).
    _arguments: tuple[Any, ...] = ()

    def __reduce__(self):
        # The constructor's own arguments, so that the copy a worker sends back is whole.
        return (type(self), self._arguments)


class TaskError(Error, ValueError):
    """A task field that cannot be written, or that the program's check refuses (or an
    argument of a call that cannot be used: a ``timeout`` of 0, say).

    ``field`` is the Python field (``calculations[0].reflux_flow``; empty when the problem
    belongs to no one field), ``problem`` what is wrong. When the program's check found
    it, ``problems`` holds every record of that check, ``number``
    the program's error number and ``variable`` the task file's name of the value.

    Parameters
    ----------
    field : str
        The Python field, as ``calculations[0].reflux_flow``; empty for none.
    problem : str
        What is wrong with it.
    problems : iterable
        Every record of the program's check, when the check found it.
    number : int, optional
        The program's error number.
    variable : str
        The task file's name of the value.
    """

    def __init__(self, field: str, problem: str, problems: Iterable[Any] = (),
                 number: int | None = None,
                 variable: str = ""):
        super().__init__(f"{field}: {problem}" if field else problem)
        self._arguments = (field, problem, tuple(problems), number, variable)
        self.field = field
        self.problem = problem
        self.problems = list(problems)
        self.number = number
        self.variable = variable


class FreeFormError(Error, ValueError):
    """A value the program could not read: the file, its line and column, the variable
    being read (its name in the file's layout, when known) and what is wrong; found by the
    program's check, ``problems`` holds every record of that check.

    Parameters
    ----------
    file : str
        The file, as the task names it.
    line : int
        Its line, from 1.
    problem : str
        What is wrong with the value.
    column : int, optional
        The column, from 1, when known.
    variable : str
        The variable being read, by its name in the file's layout.
    problems : iterable
        Every record of the program's check, when the check found it.
    """

    def __init__(self, file: str, line: int, problem: str, column: int | None = None,
                 variable: str = "", problems: Iterable[Any] = ()):
        where = f"{file}, line {line}" + (f", column {column}" if column else "")
        super().__init__(f"{where}: {variable + ': ' if variable else ''}{problem}")
        self._arguments = (file, line, problem, column, variable, tuple(problems))
        self.problems = list(problems)
        self.file = file
        self.line = line
        self.problem = problem
        self.column = column
        self.variable = variable


class RunError(Error, RuntimeError):
    """The program ended with an error, or ended without the records of a normal end.

    ``message`` is the console's message (its records from the error on, the stop text
    last), ``location`` the located reading error the program gave on standard error
    (empty when it gave none), ``status`` the exit status; ``console`` and ``stderr`` hold
    everything, ``folder`` the run's folder when it was kept, and ``result`` the rows of
    what was computed before the error.

    Parameters
    ----------
    message : str
        The console's message.
    status : int
        The program's exit status (negative: the signal that ended it).
    console, stderr : str
        Everything the program wrote on the console and on standard error.
    location : str
        The located reading error from standard error (file, line, column), if any.
    folder : pathlib.Path, optional
        The run's folder, when it was kept.
    result : Result, optional
        The rows computed before the error.
    """

    def __init__(self, message: str, status: int, console: str = "", stderr: str = "",
                 location: str = "", folder: Path | None = None, result: Result | None = None):
        text = " / ".join(message.splitlines()) or "the program ended without a message"
        if location:
            text += f" ({location})"
        super().__init__(f"{text} [exit status {status}]")
        self._arguments = (message, status, console, stderr, location, folder, result)
        self.message = message
        self.status = status
        self.console = console
        self.stderr = stderr
        self.location = location
        self.folder = folder
        self.result = result

    @property
    def warnings(self) -> list[str]:
        """The program's warnings on standard error (``warning: ...`` lines)."""
        return [line for line in self.stderr.splitlines() if line.startswith("warning:")]


class RunTimeout(RunError):
    """A run stopped after ``timeout`` seconds: asked to stop (SIGTERM), and killed only
    when it did not within the grace period. ``status`` is the status it ended with.

    Parameters
    ----------
    message, status, console, stderr, location, folder, result
        As for ``RunError``.
    timeout : float
        The seconds the run was given.
    """

    def __init__(self, message: str, status: int, console: str = "", stderr: str = "",
                 location: str = "", folder: Path | None = None, result: Result | None = None,
                 timeout: float = 0.0):
        super().__init__(message, status, console, stderr, location, folder, result)
        self._arguments += (timeout,)
        self.timeout = timeout


class FolderError(Error, ValueError):
    """A folder the package was asked to write into that it may not write into: one
    holding files that are not the package's, or one given for two runs.

    Parameters
    ----------
    message : str
        The folder and what is wrong with it.
    """

    def __init__(self, message: str):
        super().__init__(message)
        self._arguments = (message,)


class ConditionNotMet(Error, ValueError):
    """The condition does not become true within the calculation's final time, or it holds
    already where the search starts.

    Parameters
    ----------
    message : str
        The condition and where it was looked for.
    kind : {"not met", "holds already"}
        Which of the two.
    """

    def __init__(self, message: str, kind: str = "not met"):
        super().__init__(message)
        self._arguments = (message, kind)
        self.kind = kind
