"""Concentration files: a charge (amount and composition) and a saved final state."""

from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

from .errors import TaskError
from .freeform import FreeFormReader, read_text, REAL4, REAL8

__all__ = ["Charge", "State", "read_charge", "read_state"]

_COMPONENTS = 10
_TOLERANCE = 1.0e-5


def _stage_names(stage: int) -> list[str]:
    """The names of a stage's percentages, as the program names them."""
    return [f"CONC({i}) of stage {stage}" for i in range(1, _COMPONENTS + 1)]


def _percent_array(values) -> np.ndarray:
    a = np.asarray(values, dtype=float)
    if a.shape != (_COMPONENTS,):
        raise TaskError("percentages", f"{a.shape[0] if a.ndim == 1 else a.shape} values; "
                        f"one for each of the {_COMPONENTS} components")
    return a


@dataclass
class Charge:
    """What a fresh start puts into the cube: an amount (g) and ten mass percentages."""

    amount: float
    percentages: np.ndarray = field(default_factory=lambda: np.full(_COMPONENTS, 10.0))

    def __post_init__(self):
        self.percentages = _percent_array(self.percentages)

    def __eq__(self, other):
        return (isinstance(other, Charge) and self.amount == other.amount
                and np.array_equal(self.percentages, other.percentages))

    def validate(self, where: str = "charge") -> None:
        """Raises ``TaskError`` unless the percentages add up to 100 as the program demands."""
        if not np.isfinite(self.amount) or self.amount < 0:
            raise TaskError(where, f"amount {self.amount!r} g; 0 or more")
        # added in order, as the program does
        total = float(sum(float(x) for x in self.percentages))
        if not abs(total / 100.0 - 1.0) < _TOLERANCE:
            raise TaskError(where, f"the percentages add up to {total!r}, not 100 "
                            f"(within {100 * _TOLERANCE:g})")

    def text(self) -> str:
        """The file's text: the amount on one line, the ten percentages on the next."""
        return f"{self.amount!r}\n" + " ".join(repr(float(x)) for x in self.percentages) + "\n"

    def write(self, path: str | Path) -> Path:
        path = Path(path)
        path.write_text(self.text())
        return path


def read_charge(path: str | Path) -> Charge:
    """Reads a fresh start's charge file.

    Parameters
    ----------
    path : str or pathlib.Path
        The file: the amount (g) on one line, the ten mass percentages on the next.

    Returns
    -------
    Charge

    Raises
    ------
    FreeFormError
        Naming the file and line of a value that cannot be read.
    """
    reader = FreeFormReader(read_text(path), str(path))
    (amount,) = reader.read([REAL8], [0.0], ["LKUB"])
    percentages = reader.read([REAL8] * _COMPONENTS, [0.0] * _COMPONENTS, _stage_names(1))
    return Charge(amount, np.array(percentages))


@dataclass
class State:
    """A calculation's final state, as its output concentration file holds it.

    Amounts in g (rounded to single precision, as the file holds them), ``time`` the process
    time in min; ``percentages`` one row per stage (cube first, receiver last);
    ``temperatures`` the boiling temperature (°C) of every stage but the receiver.
    """

    cube: float
    receiver: float
    time: float
    hold_up: float
    percentages: np.ndarray
    temperatures: np.ndarray

    @property
    def cube_percent(self) -> np.ndarray:
        return self.percentages[0]

    @property
    def receiver_percent(self) -> np.ndarray:
        return self.percentages[-1]

    @property
    def top_temperature(self) -> float:
        return float(self.temperatures[-1])


def read_state(path: str | Path, model_stages: int) -> State:
    """Reads a saved state: an output concentration file.

    Parameters
    ----------
    path : str or pathlib.Path
        The file.
    model_stages : int
        The column's stages counting the cube, the trays and the receiver
        (``Task.model_stages``).

    Returns
    -------
    State
        Amounts (g) and time (min) in single precision, every stage's mass % and boiling
        temperature (°C, to 0.01) as the file holds them.

    Raises
    ------
    FreeFormError
        Naming the file and line of a value that cannot be read.
    """
    text = read_text(path)
    reader = FreeFormReader(text, str(path))
    cube, receiver, time, hold_up = reader.read([REAL8, REAL8, REAL4, REAL8], [0.0] * 4,
                                                ["LKUB", "LD", "TPROC", "LZ"])
    rows, temperatures = [], []
    for j in range(model_stages):
        rows.append(reader.read([REAL8] * _COMPONENTS, [0.0] * _COMPONENTS,
                                _stage_names(j + 1)))
        if j < model_stages - 1:
            # The boiling temperature follows the ten percentages: F8.2 before "grad C".
            line = text.replace("\r\n", "\n").split("\n")[reader.line - 1]
            field_text = line[2 + 16 * _COMPONENTS:2 + 16 * _COMPONENTS + 8]
            try:
                temperatures.append(float(field_text))
            except ValueError:  # a field of asterisks: the value did not fit
                temperatures.append(float("nan"))
    return State(cube, receiver, time, hold_up, np.array(rows), np.array(temperatures))
