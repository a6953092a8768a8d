"""One cut of a plan: what ends it, how long it may take and the reflux it is collected at.

``batchrect.cuts`` plans cuts; ``batchrect.policies`` changes the reflux within one, and
makes the start-up cut.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING

if TYPE_CHECKING:  # for the annotations only: the policies module makes cuts (startup)
    from .conditions import Condition
    from .policies import Policy

__all__ = ["Cut"]


@dataclass
class Cut:
    """One cut of a plan, collected in a receiver of its own: it ends when ``condition``
    holds, searched within ``max_time`` min.

    The reflux is given as a flow (``reflux_flow``, g/min) or as a ratio ``reflux_ratio``
    R = L/D (the flow is then QP·R/(R+1); ``math.inf`` is total reflux); ``policy`` (a
    schedule or a constant-purity ladder of ``batchrect.policies``) changes the ratio within
    the cut, each change a continuation into the same receiver. Flows left as None are those
    of the cut before (of the template, for the first). A policy may end the cut itself, so
    ``condition`` may then be None.

    Parameters
    ----------
    condition : Condition or None
        What ends the cut.
    max_time : float
        The longest the cut may take (min): its search range.
    reflux_flow, vapour_flow : float, optional
        The flows (g/min); by default the cut before's.
    name : str
        The cut's name in the task and the reports (default ``cut <i>``).
    reflux_ratio : float, optional
        R = L/D, in place of ``reflux_flow``; ``math.inf`` for total reflux.
    policy : Policy, optional
        Changes the ratio within the cut (``Schedule``, ``ConstantPurity``).
    """

    condition: Condition | None
    max_time: float
    reflux_flow: float | None = None
    vapour_flow: float | None = None
    name: str = ""
    reflux_ratio: float | None = None
    policy: Policy | None = None
