"""What a planned batch is worth: measures read from its cut report, the objectives built on
them and the constraints that compare them with a bound.

A measure is a function of the cut report (``Result.cuts()``): ``cut_amount("heart")`` (g),
``purity("heart", 3)`` (mass %), ``recovery("heart", 3)`` (% of the charge's component 3),
``batch_time()`` (min), ``production_rate("heart")`` (g per batch hour) and
``profit_rate(prices, charge_cost, setup_time)``, the profit per hour of Kerkhof and Vissers:
(Σ price_k · amount_k − cost of the charge) / (batch time + set-up time). Compare a measure with
a number (``purity("heart", 3) >= 75``) for a constraint.
"""

from __future__ import annotations

from dataclasses import dataclass
import math
import numbers
from typing import Callable

from .errors import TaskError

__all__ = ["Measure", "Constraint", "cut_amount", "purity", "recovery", "batch_time",
           "production_rate", "profit_rate", "measure"]


@dataclass(frozen=True)
class Measure:
    """A number read from a cut report, with a name for tables.

    Compared with a number (``>=``, ``<=``) it gives a ``Constraint``.

    Parameters
    ----------
    name : str
        What it is, with its unit, as tables and messages name it (``heart amount (g)``).
    of : callable
        ``of(report)``: the number, from a cut report (``Result.cuts()``).

    Examples
    --------
    >>> from batchrect.measures import purity
    >>> print(purity("heart", 3) >= 75)
    heart component 3 (%) >= 75
    """

    name: str
    of: Callable

    def __call__(self, report) -> float:
        """The measure's value for a cut report (``Result.cuts()``, ``Plan.report()``).

        Raises
        ------
        TaskError
            The report has no cut of the name the measure reads.
        """
        return float(self.of(report))

    def __ge__(self, bound) -> "Constraint":
        return Constraint(self, ">=", float(bound))

    def __le__(self, bound) -> "Constraint":
        return Constraint(self, "<=", float(bound))


@dataclass(frozen=True)
class Constraint:
    """A measure held at or above (``>=``) or at or below (``<=``) a bound; made by
    comparing a ``Measure`` with a number.

    Parameters
    ----------
    measure : Measure
        What is held.
    relation : {">=", "<="}
        Which side of the bound it is held on.
    bound : float
        The bound, in the measure's unit.
    """

    measure: Measure
    relation: str
    bound: float

    def violation(self, value: float) -> float:
        """How far ``value`` is on the wrong side of the bound, in the measure's unit: 0
        when the constraint is met, infinite for a value that is NaN."""
        if math.isnan(value):
            return math.inf
        gap = self.bound - value if self.relation == ">=" else value - self.bound
        return max(0.0, gap)

    def __str__(self) -> str:
        return f"{self.measure.name} {self.relation} {self.bound:g}"


def measure(name: str, of: Callable) -> Measure:
    """A measure of your own.

    Parameters
    ----------
    name : str
        Its label in tables and messages, with the unit.
    of : callable
        ``of(report)`` gives the number from a cut report (a ``pandas.DataFrame``, one row
        per cut and the ``residue``).

    Returns
    -------
    Measure

    Examples
    --------
    >>> from batchrect.measures import measure
    >>> heads = measure("heads amount (g)",
    ...                 lambda r: r.loc[r["cut"] == "heads", "amount_g"].iloc[0])
    """
    return Measure(name, of)


def _cut(report, name: str):
    rows = report[report["cut"] == name]
    if rows.empty:
        raise TaskError("cut", f"no cut '{name}' in the plan (its cuts: "
                               f"{', '.join(report['cut'])})")
    return rows.iloc[0]


def _component(i) -> int:
    if isinstance(i, bool) or not isinstance(i, numbers.Integral) or not 1 <= int(i) <= 10:
        raise TaskError("component", f"{i!r}: a component number 1 ... 10")
    return int(i)


def cut_amount(cut: str) -> Measure:
    """The cut's amount (g).

    Parameters
    ----------
    cut : str
        The cut's name (``Cut.name``).

    Returns
    -------
    Measure
    """
    return Measure(f"{cut} amount (g)", lambda r: _cut(r, cut)["amount_g"])


def purity(cut: str, component: int) -> Measure:
    """The cut's mass % of a component.

    Parameters
    ----------
    cut : str
        The cut's name (``Cut.name``).
    component : int
        The component, numbered 1 ... 10.

    Returns
    -------
    Measure

    Raises
    ------
    TaskError
        ``component`` is not a component number.

    Examples
    --------
    >>> from batchrect.measures import purity
    >>> purity("heart", 3).name
    'heart component 3 (%)'
    """
    i = _component(component)
    return Measure(f"{cut} component {i} (%)", lambda r: _cut(r, cut)[f"percent_{i}"])


def recovery(cut: str, component: int) -> Measure:
    """The share of the charge's amount of a component that the cut collected (%).

    Parameters
    ----------
    cut : str
        The cut's name (``Cut.name``).
    component : int
        The component, numbered 1 ... 10.

    Returns
    -------
    Measure

    Raises
    ------
    TaskError
        ``component`` is not a component number.
    """
    i = _component(component)
    return Measure(f"{cut} recovery of {i} (%)", lambda r: _cut(r, cut)[f"recovery_{i}"])


def _batch_minutes(report) -> float:
    cuts = report[report["cut"] != "residue"]
    return float(cuts["end_min"].iloc[-1] - cuts["start_min"].iloc[0])


def batch_time() -> Measure:
    """The batch's time (min), from the first cut's start to the last cut's end.

    Returns
    -------
    Measure
    """
    return Measure("batch time (min)", _batch_minutes)


def production_rate(cut: str, setup_time: float = 0.0) -> Measure:
    """The cut's amount per hour of batch and set-up time (g/h):
    60 · amount / (batch time + ``setup_time``).

    Parameters
    ----------
    cut : str
        The cut's name (``Cut.name``).
    setup_time : float
        Minutes between batches (charging, heating up, emptying) added to the batch time.

    Returns
    -------
    Measure
    """
    return Measure(f"{cut} production rate (g/h)",
                   lambda r: 60.0 * _cut(r, cut)["amount_g"] / (_batch_minutes(r) + setup_time))


def profit_rate(prices: dict, charge_cost: float = 0.0, setup_time: float = 0.0) -> Measure:
    """Kerkhof and Vissers' profit per hour:
    60 · (Σ price · amount / 1000 − ``charge_cost``) / (batch time + ``setup_time``).

    Parameters
    ----------
    prices : dict
        {cut name: price per kg of that cut}; cuts not named are worth nothing.
    charge_cost : float
        What one batch's charge costs, in the prices' money.
    setup_time : float
        Minutes between batches added to the batch time.

    Returns
    -------
    Measure
        Money per hour.

    Examples
    --------
    >>> from batchrect.measures import profit_rate
    >>> rate = profit_rate({"heart": 12.0, "tails": 1.5}, charge_cost=20.0, setup_time=30.0)
    """
    def of(report):
        income = sum(p * _cut(report, name)["amount_g"] / 1000.0 for name, p in prices.items())
        return 60.0 * (income - charge_cost) / (_batch_minutes(report) + setup_time)
    return Measure("profit rate (per h)", of)
