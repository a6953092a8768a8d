"""The task file as dataclasses: read, validate and write it in the layout the program reads."""

from __future__ import annotations

import copy
from dataclasses import dataclass, field, replace
import math
from pathlib import Path
import re
import struct

from . import _display
from .concentration import Charge, read_charge
from .errors import TaskError
from .freeform import FreeFormReader, INT1, INT2, INT4, LOGICAL, REAL4, REAL8, TEXT20

__all__ = ["ComponentChart", "Calculation", "Task", "read_task", "TASK_FILE_NAME",
           "COMPONENTS", "MAX_STAGES", "MAX_CHART_POINTS", "NAME_LENGTH"]

COMPONENTS = 10          # components of the model, numbered 1 ... 10
BASE_COMPONENT = 8       # the component every other one is carried with
MAX_STAGES = 100         # stages the model holds: cube, trays and receiver
MAX_CHART_POINTS = 2500  # chart points a run can collect
NAME_LENGTH = 20         # characters of a file name the program uses
TASK_FILE_NAME = "task06.txt"
# Distillate is drawn (and charted) from 0.02 g/min, compared in single precision.
_SINGLE_DRAW = 0.019999999552965164  # 0.02 rounded to single precision
_BARE_NAME = re.compile(r"[^ \t,/'\"]+")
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

    def with_(self, **changes) -> "Calculation":
        """A copy with some fields changed (``dataclasses.replace``)."""
        return replace(self, components=copy.deepcopy(self.components), **changes)

    def __repr__(self) -> str:
        return _display.calculation_repr(self)


@dataclass
class Task:
    """A task file: the column, the run mode and the calculations in order.

    ``folder`` is where the task's input files are (its charge, say); ``inputs`` holds
    input concentration files given in Python instead, by name.
    """

    stages: int                        #: stages of the column proper, the cube counted (trays + 1)
    hold_up: float                     #: liquid on every tray (g)
    calculations: list[Calculation]
    mode: int = 0                      #: run-mode code (docs/task-file.md)
    new_chart: bool = True             #: a chart after every calculation (False: one for the run)
    folder: Path | None = None
    inputs: dict[str, Charge] = field(default_factory=dict)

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
        lines = [f"{self.stages} {_real(self.hold_up)} {len(self.calculations)} {self.mode} "
                 f"{_logical(self.new_chart)}"]
        for c in self.calculations:
            lines.append(f"{_real(c.final_time)} {c.intervals} {_logical(c.fresh_start)}"
                         + (f"{_NAME_COMMENT}{c.name}" if c.name else ""))
            lines.append(f"{_real(c.vapour_flow)} {_real(c.reflux_flow)} "
                         f"{_logical(c.empty_receiver)}")
            lines.append(" ".join(_name(n) for n in (c.conc_in, c.conc_out, c.report, c.chart)))
            for k in c.components:
                lines.append(f"{_real(k.multiplier)} {k.colour}")
        return "\n".join(lines) + "\n"

    def write(self, path) -> Path:
        """Validates the task and writes it as a task file; returns the path.

        A path that is a folder gets the file ``task06.txt`` there.
        """
        self.validate(check_files=False)
        path = Path(path)
        if path.is_dir():
            path = path / TASK_FILE_NAME
        path.write_text(self.text())
        return path

    # -- validation ------------------------------------------------------------------------

    def validate(self, check_files: bool = True) -> None:
        """Checks the task by the program's rules; raises ``TaskError`` naming the field.

        With ``check_files``, the charges are read as well (from ``inputs`` or ``folder``)
        to check their percentages, that the trays do not take more than the charge and
        that no calculation draws more than its cube holds.
        """
        def fail(where: str, problem: str):
            raise TaskError(where, problem)

        if not isinstance(self.stages, int) or not 2 <= self.stages <= MAX_STAGES - 1:
            fail("stages", f"{self.stages!r}: the column needs the cube and "
                           f"1 ... {MAX_STAGES - 2} trays, so 2 ... {MAX_STAGES - 1} stages")
        for name in ("hold_up",):
            _finite(name, getattr(self, name))
        if not self.hold_up > 0:
            fail("hold_up", f"{self.hold_up!r}: every tray must hold liquid (g, above 0)")
        if not 1 <= len(self.calculations) <= 2**15 - 1:
            fail("calculations", "a task needs at least one calculation")
        if not isinstance(self.mode, int) or not -128 <= self.mode <= 127:
            fail("mode", f"{self.mode!r}: a whole number from -128 to 127")
        points = 0
        for n, c in enumerate(self.calculations, start=1):
            where = f"calculations[{n - 1}] (calculation {n})"
            for attr in ("final_time", "vapour_flow", "reflux_flow"):
                _finite(f"{where}.{attr}", getattr(c, attr))
            if not c.final_time >= 0:
                fail(f"{where}.final_time", f"{c.final_time!r}: min, 0 or more")
            if not isinstance(c.intervals, int) or not 1 <= c.intervals <= 2**31 - 1:
                fail(f"{where}.intervals", f"{c.intervals!r}: a whole number, 1 or more")
            if self.new_chart:
                points = 0
            if points + c.intervals > MAX_CHART_POINTS:
                fail(f"{where}.intervals",
                     f"{c.intervals}: the chart holds {MAX_CHART_POINTS} points and {points} "
                     f"are taken; use fewer intervals or new_chart=True")
            if not c.reflux_flow <= c.vapour_flow:
                fail(f"{where}.reflux_flow", f"{c.reflux_flow!r} g/min is above the vapour flow "
                                             f"{c.vapour_flow!r} g/min")
            elif not c.reflux_flow >= 0:
                fail(f"{where}.reflux_flow", f"{c.reflux_flow!r} g/min: a flow is 0 or more")
            if c.draws_distillate() or self.mode >= 100:
                points += c.intervals
            for attr in ("conc_in", "conc_out", "report", "chart"):
                name = getattr(c, attr)
                if not isinstance(name, str) or not name.strip():
                    fail(f"{where}.{attr}", "a file name is needed")
                if len(name) > NAME_LENGTH:
                    fail(f"{where}.{attr}",
                         f"'{name}' has {len(name)} characters; the program uses {NAME_LENGTH}")
                if name != name.strip() or "\n" in name:
                    fail(f"{where}.{attr}", f"'{name}': no leading or trailing blanks")
                if "'" in name and '"' in name:
                    fail(f"{where}.{attr}", f"'{name}' holds both kinds of quotes")
            if not isinstance(c.name, str) or c.name != c.name.strip() or "\n" in c.name \
                    or "\r" in c.name:
                fail(f"{where}.name", f"{c.name!r}: one line of text, no leading or trailing "
                                      "blanks")
            if len(c.components) != COMPONENTS:
                fail(f"{where}.components", f"{len(c.components)} entries; one for each of the "
                                            f"{COMPONENTS} components")
            for i, k in enumerate(c.components, start=1):
                if not isinstance(k.colour, int) or not 0 <= k.colour <= 255:
                    fail(f"{where}.components[{i - 1}].colour",
                         f"{k.colour!r}: a palette index 0 ... 255")
                if not abs(k.multiplier) <= 3.4e38:
                    fail(f"{where}.components[{i - 1}].multiplier",
                         f"{k.multiplier!r}: a finite number")
        if check_files:
            self._validate_amounts()

    def _validate_amounts(self) -> None:
        # The cube's amount along the chain of calculations: a continuation from the
        # previous calculation's output starts with what that one left.
        saved: dict[str, float] = {}
        for n, c in enumerate(self.calculations, start=1):
            where = f"calculations[{n - 1}] (calculation {n})"
            if c.fresh_start:
                charge = self.charge(c.conc_in)
                if charge is None:
                    raise TaskError(f"{where}.conc_in", f"no charge '{c.conc_in}' in task.inputs "
                                    f"or {self.folder or 'the task folder'}")
                charge.validate(f"charge '{c.conc_in}'")
                cube = charge.amount - (self.model_stages - 2) * self.hold_up
                if cube < 0:
                    raise TaskError(f"{where}.conc_in", f"the {self.trays} trays of "
                                    f"{self.hold_up} g take more than the charge of "
                                    f"{charge.amount} g")
            elif c.conc_in in saved:
                cube = saved[c.conc_in]
            else:
                cube = None  # a state from elsewhere: the program checks it
            if cube is not None:
                if not c.distillate_rate * c.final_time < cube:
                    raise TaskError(f"{where}.final_time", f"{c.distillate_rate:g} g/min for "
                                    f"{c.final_time:g} min draws "
                                    f"{c.distillate_rate * c.final_time:g} g, not less than "
                                    f"the {cube:g} g in the cube")
                saved[c.conc_out] = _single(cube - c.distillate_rate * c.final_time)

    def charge(self, name: str) -> Charge | None:
        """The charge file ``name`` from ``inputs`` or the task's folder (None when absent)."""
        if name in self.inputs:
            return self.inputs[name]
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
    if not isinstance(x, (int, float)) or isinstance(x, bool) or not math.isfinite(x):
        raise TaskError(where, f"{x!r} is not a finite number")


def _real(x: float) -> str:
    text = repr(float(x))
    return text if ("." in text or "e" in text or "n" in text) else text + ".0"


def _logical(b: bool) -> str:
    return "T" if b else "F"


def _name(name: str) -> str:
    if _BARE_NAME.fullmatch(name):
        return name
    quote = "'" if "'" not in name else '"'
    return quote + name + quote


def _name_in(line: str) -> str:
    """The calculation's name in the comment of its block's first line ("" when none)."""
    marker = _NAME_COMMENT.strip()
    return line.split(marker, 1)[1].strip() if marker in line else ""


def read_task(path) -> Task:
    """Reads a task file (or the ``task06.txt`` of a folder) as the program does.

    Raises ``FreeFormError`` (a ``ValueError``) naming the file and line of a value the
    program could not read either.
    """
    path = Path(path)
    if path.is_dir():
        path = path / TASK_FILE_NAME
    text = path.read_text(errors="replace")
    reader = FreeFormReader(text, str(path))
    lines = text.replace("\r\n", "\n").split("\n")
    stages, hold_up, ncalc, mode, new_chart = reader.read([INT4, REAL8, INT2, INT1, LOGICAL],
                                                          [0, 0.0, 0, 0, True])
    task = Task(stages=stages, hold_up=hold_up, calculations=[], mode=mode, new_chart=new_chart,
                folder=path.parent)
    # Values a null or a slash leaves keep what the previous calculation read.
    last = [0.0, 0, True, 0.0, 0.0, False, "", "", "", "", [ComponentChart(0.0, 255)] * COMPONENTS]
    for _ in range(max(ncalc, 0)):
        final_time, intervals, fresh = reader.read([REAL8, INT4, LOGICAL], last[0:3])
        name = _name_in(lines[reader.line - 1])
        vapour, reflux, empty = reader.read([REAL8, REAL8, LOGICAL], last[3:6])
        names = [n.rstrip(" ") for n in reader.read([TEXT20] * 4, last[6:10])]
        components = []
        for k in last[10]:
            multiplier, colour = reader.read([REAL4, INT2], [k.multiplier, k.colour])
            components.append(ComponentChart(multiplier, colour))
        last = [final_time, intervals, fresh, vapour, reflux, empty, *names, components]
        task.calculations.append(Calculation(
            final_time=final_time, intervals=intervals, fresh_start=fresh, vapour_flow=vapour,
            reflux_flow=reflux, empty_receiver=empty, conc_in=names[0], conc_out=names[1],
            report=names[2], chart=names[3], components=components, name=name))
    return task
