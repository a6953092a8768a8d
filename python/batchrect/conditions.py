"""Conditions on a calculation's records: what ends a cut.

A condition is true or false of every record of a calculation (every interval record and the
final state). It looks at the head temperature, the receiver and the cube (their amounts and
compositions), the vapour leaving the top tray, or the recovery of a component: the share of
its charge that the receiver holds. Combine conditions with ``&`` (both), ``|`` (either) and
``~`` (not).
"""

from __future__ import annotations

from dataclasses import dataclass
import math
import numbers
from typing import TYPE_CHECKING, Union

import numpy as np

from .errors import TaskError

if TYPE_CHECKING:
    from .concentration import Charge
    from .result import CalculationSeries

__all__ = ["Condition", "top_temperature_reaches", "receiver_amount_reaches",
           "receiver_below", "receiver_above", "vapour_below", "vapour_above",
           "cube_amount_below", "cube_below", "cube_above", "recovery_reaches",
           "vapour_steady"]

_COMPONENTS = 10

#: A component by its number (1 ... 10), or several whose mass % are summed.
Components = Union[int, tuple[int, ...], list[int]]


class Condition:
    """Something true or false of every record of a calculation.

    ``charge`` is the batch's charge (a ``Charge``), needed by the recovery of a component;
    ``None`` where none is known.
    """

    #: True when the condition can only be told at the records (a change over an interval):
    #: a cut then ends at the first record at which it holds, without a search between records
    on_records = False

    def holds(self, series: CalculationSeries, charge: Charge | None = None) -> np.ndarray:
        """One truth value per record of the series.

        Parameters
        ----------
        series : CalculationSeries
            A calculation's records.
        charge : Charge, optional
            The batch's charge, for the recovery of a component.

        Returns
        -------
        numpy.ndarray of bool
            One value per record, in order.
        """
        raise NotImplementedError

    def values(self, series: CalculationSeries, k: int,
               charge: Charge | None = None) -> list[str]:
        """What the condition looks at, at record ``k`` (from 0), in words."""
        raise NotImplementedError

    def extremes(self, series: CalculationSeries, charge: Charge | None = None,
                 opposite: bool = False) -> list[str]:
        """The value nearest to making the condition true, and when, in words: the highest
        for a quantity that must rise, the lowest for one that must fall (the other way
        round for the ``opposite`` condition, its negation)."""
        raise NotImplementedError

    def __and__(self, other: "Condition") -> "Condition":
        return _Both(self, other)

    def __or__(self, other: "Condition") -> "Condition":
        return _Either(self, other)

    def __invert__(self) -> "Condition":
        return _Not(self)


@dataclass(frozen=True)
class _Both(Condition):
    a: Condition
    b: Condition

    @property
    def on_records(self):
        return self.a.on_records or self.b.on_records

    def holds(self, series, charge=None):
        return self.a.holds(series, charge) & self.b.holds(series, charge)

    def values(self, series, k, charge=None):
        return self.a.values(series, k, charge) + self.b.values(series, k, charge)

    def extremes(self, series, charge=None, opposite=False):
        return self.a.extremes(series, charge, opposite) + self.b.extremes(series, charge,
                                                                            opposite)

    def __str__(self):
        return f"({self.a}) and ({self.b})"


@dataclass(frozen=True)
class _Either(_Both):
    def holds(self, series, charge=None):
        return self.a.holds(series, charge) | self.b.holds(series, charge)

    def __str__(self):
        return f"({self.a}) or ({self.b})"


@dataclass(frozen=True)
class _Not(Condition):
    a: Condition

    @property
    def on_records(self):
        return self.a.on_records

    def holds(self, series, charge=None):
        return ~self.a.holds(series, charge)

    def values(self, series, k, charge=None):
        return self.a.values(series, k, charge)

    def extremes(self, series, charge=None, opposite=False):
        return self.a.extremes(series, charge, not opposite)

    def __str__(self):
        return f"not ({self.a})"


_NAMES = {"top_temperature": "top-tray temperature", "receiver": "receiver amount",
          "cube": "cube amount"}
_PLACES = {"receiver_percent": "the receiver", "vapour_percent": "the top vapour",
           "cube_percent": "the cube", "recovery": "the receiver"}


def _components_text(components: tuple[int, ...]) -> str:
    if len(components) == 1:
        return f"component {components[0]}"
    return "components " + " + ".join(str(i) for i in components)


@dataclass(frozen=True)
class _Threshold(Condition):
    quantity: str            # a series' array, or "recovery"
    components: tuple        # the components summed, for percentages and recoveries
    relation: str            # ">=", "<", ">"
    value: float

    def quantity_of(self, series, charge=None) -> np.ndarray:
        """The quantity looked at, one value per record."""
        if self.quantity == "recovery":
            if charge is None:
                raise TaskError("condition", f"{self}: the recovery needs the batch's charge, "
                                             "and this calculation has none known")
            cols = [i - 1 for i in self.components]
            held = series.receiver[:, None] * series.receiver_percent[:, cols]
            charged = charge.amount * np.asarray(charge.percentages)[cols]
            return 100.0 * held.sum(axis=1) / charged.sum()
        a = getattr(series, self.quantity)
        if self.components:
            return a[:, [i - 1 for i in self.components]].sum(axis=1)
        return a

    def holds(self, series, charge=None):
        q = self.quantity_of(series, charge)
        return {">=": q >= self.value, "<": q < self.value, ">": q > self.value}[self.relation]

    def _name(self) -> str:
        if self.quantity in _NAMES:
            return _NAMES[self.quantity]
        what = _components_text(self.components)
        if self.quantity == "recovery":
            return f"recovery of {what} in the receiver"
        return f"{what} in {_PLACES[self.quantity]}"

    def _unit(self) -> str:
        return {"top_temperature": " °C", "receiver": " g", "cube": " g"}.get(self.quantity,
                                                                               " %")

    def values(self, series, k, charge=None):
        return [f"{self._name()} {self.quantity_of(series, charge)[k]:.6g}{self._unit()}"]

    def extremes(self, series, charge=None, opposite=False):
        q = self.quantity_of(series, charge)[1:]
        if len(q) == 0:
            return []
        rising = (self.relation != "<") != opposite
        k = int(np.argmax(q) if rising else np.argmin(q)) + 1
        word = "highest" if rising else "lowest"
        return [f"{word} {self._name()} {self.quantity_of(series, charge)[k]:.6g}"
                f"{self._unit()} at {series.time[k]:g} min"]

    def __str__(self):
        words = {">=": "reaches", "<": "below", ">": "above"}[self.relation]
        return f"{self._name()} {words} {self.value:g}{self._unit()}"


@dataclass(frozen=True)
class _Steady(Condition):
    """The top vapour's composition changing by less than ``change`` percentage points (any
    component) from one interval record to the next."""

    change: float
    on_records = True

    def _changes(self, series) -> np.ndarray:
        y = series.vapour_percent
        out = np.full(len(series), np.inf)
        interval = np.flatnonzero(~series.is_final)
        steps = np.abs(np.diff(y[interval], axis=0)).max(axis=1)
        out[interval[1:]] = steps
        # The final state repeats the last interval record: it has that record's change.
        for k in np.flatnonzero(series.is_final):
            earlier = interval[interval < k]
            out[k] = out[earlier[-1]] if len(earlier) else np.inf
        return out

    def holds(self, series, charge=None):
        return self._changes(series) < self.change

    def values(self, series, k, charge=None):
        return [f"largest change of the top vapour {self._changes(series)[k]:.6g} %"]

    def extremes(self, series, charge=None, opposite=False):
        c = self._changes(series)
        k = int(np.argmin(c))
        return [f"smallest change of the top vapour {c[k]:.6g} % at {series.time[k]:g} min"]

    def __str__(self):
        return f"top vapour steady within {self.change:g} % per interval"


def _components(which: Components) -> tuple[int, ...]:
    many = tuple(which) if isinstance(which, (tuple, list)) else (which,)
    for i in many:
        # numpy's integers are numbers.Integral too; a bool is not a component number
        if isinstance(i, bool) or not isinstance(i, numbers.Integral) or not 1 <= int(i) <= _COMPONENTS:
            raise TaskError("component", f"{i!r}: a component number 1 ... {_COMPONENTS}")
    many = tuple(int(i) for i in many)
    if not many or len(set(many)) != len(many):
        raise TaskError("component", f"{which!r}: one or more different components")
    return many


def _number(name: str, x) -> float:
    if isinstance(x, bool) or not isinstance(x, (int, float)) or not math.isfinite(x):
        raise TaskError(name, f"{x!r} is not a finite number")
    return float(x)


def top_temperature_reaches(celsius: float) -> Condition:
    """The top tray's boiling temperature at ``celsius`` °C or above.

    Parameters
    ----------
    celsius : float
        The temperature (°C).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        ``celsius`` is not a finite number.
    """
    return _Threshold("top_temperature", (), ">=", _number("celsius", celsius))


def receiver_amount_reaches(grams: float) -> Condition:
    """The receiver holding ``grams`` g or more.

    Parameters
    ----------
    grams : float
        The receiver's amount (g).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        ``grams`` is not a finite number.
    """
    return _Threshold("receiver", (), ">=", _number("grams", grams))


def cube_amount_below(grams: float) -> Condition:
    """The cube holding less than ``grams`` g.

    Parameters
    ----------
    grams : float
        The cube's amount (g).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        ``grams`` is not a finite number.
    """
    return _Threshold("cube", (), "<", _number("grams", grams))


def receiver_below(component: Components, percent: float) -> Condition:
    """Component ``component`` (or the sum of a tuple of them) below ``percent`` mass % in
    the receiver's liquid.

    Parameters
    ----------
    component : int, or tuple or list of int
        A component number, 1 ... 10, or several different ones whose mass % are summed.
    percent : float
        Mass % (0 ... 100).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        A component outside 1 ... 10 or named twice, or ``percent`` not a finite number.
    """
    return _Threshold("receiver_percent", _components(component), "<",
                      _number("percent", percent))


def receiver_above(component: Components, percent: float) -> Condition:
    """Component ``component`` (or a sum) above ``percent`` mass % in the receiver's liquid.

    Parameters
    ----------
    component : int, or tuple or list of int
        A component number, 1 ... 10, or several different ones whose mass % are summed.
    percent : float
        Mass % (0 ... 100).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        A component outside 1 ... 10 or named twice, or ``percent`` not a finite number.
    """
    return _Threshold("receiver_percent", _components(component), ">",
                      _number("percent", percent))


def vapour_below(component: Components, percent: float) -> Condition:
    """Component ``component`` (or a sum) below ``percent`` mass % in the vapour leaving the
    top tray.

    Parameters
    ----------
    component : int, or tuple or list of int
        A component number, 1 ... 10, or several different ones whose mass % are summed.
    percent : float
        Mass % (0 ... 100).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        A component outside 1 ... 10 or named twice, or ``percent`` not a finite number.
    """
    return _Threshold("vapour_percent", _components(component), "<",
                      _number("percent", percent))


def vapour_above(component: Components, percent: float) -> Condition:
    """Component ``component`` (or a sum) above ``percent`` mass % in the top vapour.

    Parameters
    ----------
    component : int, or tuple or list of int
        A component number, 1 ... 10, or several different ones whose mass % are summed.
    percent : float
        Mass % (0 ... 100).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        A component outside 1 ... 10 or named twice, or ``percent`` not a finite number.
    """
    return _Threshold("vapour_percent", _components(component), ">",
                      _number("percent", percent))


def cube_below(component: Components, percent: float) -> Condition:
    """Component ``component`` (or a sum) below ``percent`` mass % in the cube's liquid.

    Parameters
    ----------
    component : int, or tuple or list of int
        A component number, 1 ... 10, or several different ones whose mass % are summed.
    percent : float
        Mass % (0 ... 100).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        A component outside 1 ... 10 or named twice, or ``percent`` not a finite number.
    """
    return _Threshold("cube_percent", _components(component), "<", _number("percent", percent))


def cube_above(component: Components, percent: float) -> Condition:
    """Component ``component`` (or a sum) above ``percent`` mass % in the cube's liquid.

    Parameters
    ----------
    component : int, or tuple or list of int
        A component number, 1 ... 10, or several different ones whose mass % are summed.
    percent : float
        Mass % (0 ... 100).

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        A component outside 1 ... 10 or named twice, or ``percent`` not a finite number.
    """
    return _Threshold("cube_percent", _components(component), ">", _number("percent", percent))


def recovery_reaches(component: Components, percent: float) -> Condition:
    """The receiver holding ``percent`` % or more of the charge's amount of ``component``
    (or of a sum of components).

    Parameters
    ----------
    component : int, or tuple or list of int
        A component number, 1 ... 10, or several different ones whose recoveries are summed.
    percent : float
        The share of the charge's amount (%); needs the charge.

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        A component outside 1 ... 10 or named twice, or ``percent`` not a finite number.
    """
    return _Threshold("recovery", _components(component), ">=", _number("percent", percent))


def vapour_steady(change: float) -> Condition:
    """The top vapour's composition steady: no component's mass % changes by ``change``
    percentage points or more from one interval record to the next (a total-reflux start-up
    run until the column has settled).

    Told only at the records: a cut ends at the first interval record at which it holds.

    Parameters
    ----------
    change : float
        Percentage points (mass %), above 0.

    Returns
    -------
    Condition

    Raises
    ------
    TaskError
        ``change`` is not a finite number above 0.
    """
    if not _number("change", change) > 0:
        raise TaskError("change", f"{change!r}: percentage points, above 0")
    return _Steady(float(change))
