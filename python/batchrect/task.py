"""The task file as dataclasses: read, validate and write it in the layout the program reads."""

from __future__ import annotations

import copy
from dataclasses import dataclass, field, replace
import math
import numbers
from pathlib import Path
import re
import struct
from typing import Any, Protocol

import numpy as np

from . import _display
from .concentration import Charge, read_charge
from .errors import TaskError
from .freeform import FreeFormReader, read_text, INT1, INT2, INT4, LOGICAL, REAL4, REAL8, TEXT20
from .program_check import raise_first, task_problems
from .run_folder import TASK_FILE_NAME

__all__ = ["ComponentChart", "Calculation", "Task", "read_task", "reflux_for", "TASK_FILE_NAME",
           "COMPONENTS", "MAX_STAGES", "MAX_CHART_POINTS", "NAME_LENGTH"]

COMPONENTS = 10          # components of the model, numbered 1 ... 10
BASE_COMPONENT = 8       # the component every other one is carried with
MAX_STAGES = 100         # stages the model holds: cube, trays and receiver
MAX_CHART_POINTS = 2500  # chart points a run can collect
NAME_LENGTH = 20         # bytes of a file name the program uses
# Distillate is drawn (and charted) from 0.02 g/min, compared in single precision.
_SINGLE_DRAW = 0.019999999552965164  # 0.02 rounded to single precision
_BARE_NAME = re.compile(r"[^ \t,/'\"]+")
_REPEAT = re.compile(r"\d+\*")
_NAME_VARIABLES = ["input CONC_FILE", "output CONC_FILE", "REP_FILE", "BMP_FILE"]
# A calculation's name follows the values of its block's first line; the program skips the
# rest of a line once a step has its values.
_NAME_COMMENT = "   # name: "


def _single(x: float) -> float:
    """x rounded to single precision, as the program holds its single-precision values."""
    return struct.unpack("f", struct.pack("f", x))[0]


@dataclass
class ComponentChart:
    """How one component's curve is drawn in the program's chart."""

    multiplier: float = 1.0  #: factor on the component's percentage in the chart
    colour: int = 255        #: palette index of its curve (0 ... 255)


def _default_components() -> list[ComponentChart]:
    return [ComponentChart(1.0, 10 * (i + 1)) for i in range(COMPONENTS)]


@dataclass
class Calculation:
    """One calculation of a task: a stretch of the batch with constant flows.

    Times in min, flows in g/min.  A fresh start reads a charge from ``conc_in``; a
    continuation reads the state an earlier calculation saved there.
    """

    final_time: float                  #: the calculation's own final time (min)
    intervals: int                     #: output intervals into which 0 ... final_time is divided
    vapour_flow: float                 #: vapour up the column (g/min)
    reflux_flow: float                 #: reflux down the column (g/min), at most the vapour flow
    conc_in: str                       #: charge (fresh start) or saved state (continuation)
    conc_out: str                      #: where the final state is saved
    report: str = "rep.txt"            #: report file, appended to
    chart: str = "chart.bmp"           #: chart bitmap
    fresh_start: bool = True           #: True: start from a charge; False: continue from a state
    empty_receiver: bool = False       #: a continuation only: start with an empty receiver
    components: list[ComponentChart] = field(default_factory=_default_components)
    #: what the calculation is in the batch ("start-up", "heads", "heart", ...): kept in a
    #: comment of the task file, which the program skips
    name: str = ""

    @property
    def distillate_rate(self) -> float:
        """Vapour less reflux flow (g/min)."""
        return self.vapour_flow - self.reflux_flow

    @property
    def reflux_ratio(self) -> float:
        """Reflux over distillate; infinite at total reflux."""
        d = self.distillate_rate
        return self.reflux_flow / d if d > 0 else float("inf")

    @property
    def interval_length(self) -> float:
        """Minutes per output interval."""
        return self.final_time / self.intervals

    def draws_distillate(self) -> bool:
        """Whether the program draws distillate (and so charts) in this calculation."""
        return _single(self.vapour_flow - self.reflux_flow) >= _SINGLE_DRAW

    def with_(self, **changes: Any) -> "Calculation":
        """A copy with some fields changed (``dataclasses.replace``); ``reflux_ratio=R``
        sets the reflux flow from the (new) vapour flow, ``reflux_for(vapour_flow, R)``."""
        if "reflux_ratio" in changes:
            if "reflux_flow" in changes:
                raise TaskError("reflux_ratio", "give the reflux as a flow or as a ratio, "
                                                "not both")
            ratio = changes.pop("reflux_ratio")
            changes["reflux_flow"] = reflux_for(changes.get("vapour_flow", self.vapour_flow),
                                                ratio)
        return replace(self, components=copy.deepcopy(self.components), **changes)

    def __repr__(self) -> str:
        return _display.calculation_repr(self)


def reflux_for(vapour_flow: float, reflux_ratio: float) -> float:
    """The reflux flow (g/min) of a reflux ratio R = L/D at a vapour flow QP: QP·R/(R+1);
    ``math.inf`` gives total reflux, FL = QP."""
    if isinstance(reflux_ratio, bool) or not isinstance(reflux_ratio, (int, float)) \
            or not reflux_ratio >= 0:
        raise TaskError("reflux_ratio", f"{reflux_ratio!r}: 0 or more (math.inf for total "
                                        "reflux)")
    if math.isinf(reflux_ratio):
        return float(vapour_flow)
    return vapour_flow * reflux_ratio / (reflux_ratio + 1.0)


class InputFile(Protocol):
    """An input file given in Python instead of on disk: anything that gives its text (a
    ``Charge``, say)."""

    def text(self) -> str: ...


@dataclass
class Task:
    """A task file: the column, the run mode and the calculations in order.

    ``folder`` is where the task's input files are (its charge, say); ``inputs`` holds
    input concentration files given in Python instead, by name: charges, or any
    ``InputFile``.
    """

    stages: int                        #: stages of the column proper, the cube counted (trays + 1)
    hold_up: float                     #: liquid on every tray (g)
    calculations: list[Calculation]
    mode: int = 0                      #: run-mode code (docs/task-file.md)
    new_chart: bool = True             #: a chart after every calculation (False: one for the run)
    folder: Path | None = None
    inputs: dict[str, Charge | InputFile] = field(default_factory=dict)

    @property
    def trays(self) -> int:
        return self.stages - 1

    @property
    def model_stages(self) -> int:
        """Stages of the column model: cube, trays and the receiver."""
        return self.stages + 1

    def copy(self) -> "Task":
        """A deep copy (the calculations and inputs are copied too)."""
        return copy.deepcopy(self)

    def __repr__(self) -> str:
        return _display.text_of(_display.task_summary(self))

    def _repr_html_(self) -> str:
        return _display.html_table(*_display.task_summary(self))

    # -- writing ---------------------------------------------------------------------------

    def text(self) -> str:
        """The task file's text, in the free-form layout the program reads."""
        lines = [f"{int(self.stages)} {_real(self.hold_up)} {len(self.calculations)} {int(self.mode)} "
                 f"{_logical(self.new_chart)}"]
        for c in self.calculations:
            lines.append(f"{_real(c.final_time)} {int(c.intervals)} {_logical(c.fresh_start)}"
                         + (f"{_NAME_COMMENT}{c.name}" if c.name else ""))
            lines.append(f"{_real(c.vapour_flow)} {_real(c.reflux_flow)} "
                         f"{_logical(c.empty_receiver)}")
            lines.append(" ".join(_name(n) for n in (c.conc_in, c.conc_out, c.report, c.chart)))
            for k in c.components:
                lines.append(f"{_real(k.multiplier)} {int(k.colour)}")
        return "\n".join(lines) + "\n"

    def write(self, path: str | Path) -> Path:
        """Validates the task and writes it as a task file; returns the path.

        A path that is a folder gets the file ``task06.txt`` there.
        """
        self.validate(check_files=False)
        path = Path(path)
        if path.is_dir():
            path = path / TASK_FILE_NAME
        path.write_bytes(self.text().encode("utf-8", "surrogateescape"))
        return path

    # -- validation ------------------------------------------------------------------------

    def validate(self, check_files: bool = True, program: str | Path | None = None) -> None:
        """Checks the task; raises ``TaskError`` naming the field
        (``calculations[0].reflux_flow``), or ``FreeFormError`` for an input file that
        cannot be read.

        Every rule of a task is the program's: with ``check_files`` (the default) the task
        and its input files (from ``inputs`` or ``folder``) are given to the program's own
        check (``batchrect --check``, ``program`` as ``find_program`` finds it), and the
        first problem it finds is raised, every finding in the error's ``problems``. A
        continuation from a state an earlier calculation saves is followed as well: the
        cube's amount along the chain, which the program knows only when it runs.

        Without ``check_files``, only what Python must know to write the file: types,
        the components' count, finite numbers, and names the program reads back as
        written.
        """
        self._validate_writable()
        if check_files:
            raise_first(task_problems(self, program), TASK_FILE_NAME)
            self._validate_chain()

    def _validate_writable(self) -> None:
        _whole("stages", self.stages)
        _finite("hold_up", self.hold_up)
        _whole("mode", self.mode)
        _truth("new_chart", self.new_chart)
        if not isinstance(self.calculations, list) or not all(
                isinstance(c, Calculation) for c in self.calculations):
            raise TaskError("calculations", "a list of Calculation")
        for n, c in enumerate(self.calculations):
            where = f"calculations[{n}]"
            for attr in ("final_time", "vapour_flow", "reflux_flow"):
                _finite(f"{where}.{attr}", getattr(c, attr))
            _whole(f"{where}.intervals", c.intervals)
            _truth(f"{where}.fresh_start", c.fresh_start)
            _truth(f"{where}.empty_receiver", c.empty_receiver)
            for attr in ("conc_in", "conc_out", "report", "chart"):
                _writable_name(f"{where}.{attr}", getattr(c, attr))
            if not isinstance(c.name, str) or c.name != c.name.strip() \
                    or any(ch < " " or ch == "\x7f" for ch in c.name):
                raise TaskError(f"{where}.name", f"{c.name!r}: one line of text, no leading "
                                                 "or trailing blanks")
            if not isinstance(c.components, list) or len(c.components) != COMPONENTS \
                    or not all(isinstance(k, ComponentChart) for k in c.components):
                raise TaskError(f"{where}.components", f"a list of {COMPONENTS} ComponentChart, "
                                                       "one for each component")
            for i, k in enumerate(c.components):
                _finite(f"{where}.components[{i}].multiplier", k.multiplier)
                _whole(f"{where}.components[{i}].colour", k.colour)

    def _validate_chain(self) -> None:
        # A continuation from the state an earlier calculation saves starts with what that
        # one left in the cube: the saved amount, in single precision, is the cube's less
        # the distillate drawn. The program refuses (error 6) a calculation drawing as much.
        saved: dict[str, float] = {}
        for n, c in enumerate(self.calculations, start=1):
            if c.fresh_start:
                charge = self.charge(c.conc_in)
                cube = None if charge is None else \
                    charge.amount - (self.model_stages - 2) * self.hold_up
            else:
                cube = saved.get(c.conc_in)
            if cube is not None and not c.distillate_rate * c.final_time < cube:
                raise TaskError(f"calculations[{n - 1}].final_time",
                                f"calculation {n}: {c.distillate_rate:g} g/min for "
                                f"{c.final_time:g} min draws {c.distillate_rate * c.final_time:g} g, "
                                f"not less than the {cube:g} g in the cube (error 6)", number=6,
                                variable="TEND")
            if cube is None:
                saved.pop(c.conc_out, None)
            else:
                saved[c.conc_out] = _single(cube - c.distillate_rate * c.final_time)

    def charge(self, name: str) -> Charge | None:
        """The charge file ``name`` from ``inputs`` or the task's folder (None when absent,
        or when ``inputs`` gives it as another kind of file)."""
        if name in self.inputs:
            given = self.inputs[name]
            return given if isinstance(given, Charge) else None
        if self.folder is not None and (Path(self.folder) / name).is_file():
            return read_charge(Path(self.folder) / name)
        return None

    def input_files(self) -> list[str]:
        """Input concentration files the task needs from outside (not written by itself)."""
        written: set[str] = set()
        needed: list[str] = []
        for c in self.calculations:
            if c.conc_in not in written and c.conc_in not in needed:
                needed.append(c.conc_in)
            written.add(c.conc_out)
        return needed


def _finite(where: str, x) -> None:
    # numpy's numbers are numbers.Real too
    if isinstance(x, bool) or not isinstance(x, numbers.Real) or not math.isfinite(x):
        raise TaskError(where, f"{x!r} is not a finite number")


def _whole(where: str, x) -> None:
    if isinstance(x, bool) or not isinstance(x, numbers.Integral):
        raise TaskError(where, f"{x!r} is not a whole number")


def _truth(where: str, x) -> None:
    if not isinstance(x, (bool, np.bool_)):
        raise TaskError(where, f"{x!r} is not True or False")


def _writable_name(where: str, name) -> None:
    """A name the program reads back as it is written: text of 1 ... 20 bytes, no
    control characters, no blanks at either end."""
    if not isinstance(name, str) or not name:
        raise TaskError(where, f"{name!r}: a file name is needed")
    size = len(name.encode("utf-8", "surrogateescape"))
    if size > NAME_LENGTH:
        raise TaskError(where, f"{name!r} has {size} bytes; the program reads {NAME_LENGTH}")
    if any(ch < " " or ch == "\x7f" for ch in name):
        raise TaskError(where, f"{name!r} holds a control character")
    if name != name.strip(" "):
        raise TaskError(where, f"{name!r}: no leading or trailing blanks")


def _real(x: float) -> str:
    text = repr(float(x))
    return text if ("." in text or "e" in text or "n" in text) else text + ".0"


def _logical(b: bool) -> str:
    return "T" if b else "F"


def _name(name: str) -> str:
    """The name as the free-form reader takes it back: bare when it can be, else quoted
    (a quote within doubled), as a repeat count (``1*out.txt``) would be taken otherwise."""
    if _BARE_NAME.fullmatch(name) and not _REPEAT.match(name):
        return name
    quote = "'" if "'" not in name else '"'
    return quote + name.replace(quote, quote * 2) + quote


def _name_in(line: str) -> str:
    """The calculation's name in the comment of its block's first line ("" when none)."""
    marker = _NAME_COMMENT.strip()
    return line.split(marker, 1)[1].strip() if marker in line else ""


def read_task(path: str | Path) -> Task:
    """Reads a task file as the program does: free-form, comments after the values,
    ``r*`` repeat counts, quoted names, a calculation's name in its comment.

    Parameters
    ----------
    path : str or pathlib.Path
        The task file, or a folder holding ``task06.txt``.

    Returns
    -------
    Task
        Its ``folder`` the file's folder, where its charges are looked for.

    Raises
    ------
    FreeFormError
        (a ``ValueError``) naming the file and line of a value the program could not read
        either.
    """
    path = Path(path)
    if path.is_dir():
        path = path / TASK_FILE_NAME
    text = read_text(path)
    reader = FreeFormReader(text, str(path))
    lines = text.replace("\r\n", "\n").split("\n")
    stages, hold_up, ncalc, mode, new_chart = reader.read(
        [INT4, REAL8, INT2, INT1, LOGICAL], [0, 0.0, 0, 0, True],
        ["NTAR", "LZ", "NCALC", "MODE", "NEWCHART"])
    task = Task(stages=stages, hold_up=hold_up, calculations=[], mode=mode, new_chart=new_chart,
                folder=path.parent)
    # Values a null or a slash leaves keep what the previous calculation read.
    last: list[Any] = [0.0, 0, True, 0.0, 0.0, False, "", "", "", "",
                       [ComponentChart(0.0, 255)] * COMPONENTS]
    for _ in range(max(ncalc, 0)):
        final_time, intervals, fresh = reader.read([REAL8, INT4, LOGICAL], last[0:3],
                                                   ["TEND", "NSTEP", "FRESH"])
        name = _name_in(lines[reader.line - 1])
        vapour, reflux, empty = reader.read([REAL8, REAL8, LOGICAL], last[3:6],
                                            ["QP", "FL", "EMPTYLD"])
        names = [n.rstrip(" ") for n in reader.read([TEXT20] * 4, last[6:10], _NAME_VARIABLES)]
        components = []
        for i, k in enumerate(last[10], start=1):
            multiplier, colour = reader.read([REAL4, INT2], [k.multiplier, k.colour],
                                             [f"COEF({i})", f"ICOL({i})"])
            components.append(ComponentChart(multiplier, colour))
        last = [final_time, intervals, fresh, vapour, reflux, empty, *names, components]
        task.calculations.append(Calculation(
            final_time=final_time, intervals=intervals, fresh_start=fresh, vapour_flow=vapour,
            reflux_flow=reflux, empty_receiver=empty, conc_in=names[0], conc_out=names[1],
            report=names[2], chart=names[3], components=components, name=name))
    return task
