"""Charts of a run with matplotlib: compositions over process time with the temperatures on a
second axis and the cuts named at their starts, and the column's profile at one time.

Every label, the legend and the cut names are laid out by matplotlib's own renderer: the
legend stands in a column of its own beside the right-hand axis and its label, so that no
tick label, however wide, runs under it; a cut's name that would leave the axes is put on
the other side of its line, and one that would cover another is left out.
"""

from __future__ import annotations

from pathlib import Path
from typing import TYPE_CHECKING, Any, Iterable, Sequence

import numpy as np

from .result import RECEIVER_TRACE_G, WHICH, Result

if TYPE_CHECKING:
    from matplotlib.axes import Axes
    from matplotlib.figure import Figure

__all__ = ["plot", "plot_profile", "component_label", "cut_label", "WHICH"]

_COMPONENTS = 10
_BASE = 8


def component_label(i: int) -> str:
    """The legend's name of component ``i`` (1 ... 10), as the guide names it."""
    return f"component {i} (base component)" if i == _BASE else f"component {i}"


def cut_label(result: Result, calculation: int) -> str:
    """The name a chart gives calculation ``calculation``: its ``name`` in the task when it
    has one, else "calculation N"."""
    calcs = getattr(result.task, "calculations", None) or []
    name = getattr(calcs[calculation - 1], "name", None) if 0 < calculation <= len(calcs) else None
    return name or f"calculation {calculation}"


def _components(components: Iterable[int] | None) -> list[int]:
    chosen = list(range(1, _COMPONENTS + 1)) if components is None else list(components)
    for i in chosen:
        if isinstance(i, bool) or not isinstance(i, (int, np.integer)) \
                or not 1 <= i <= _COMPONENTS:
            raise ValueError(f"components: {i!r} is not a component number 1 ... {_COMPONENTS}")
    if not chosen:
        raise ValueError("components: name at least one component")
    return chosen


def plot(result: Result | str | Path, which: str = "receiver", ax: Axes | None = None,
         components: Iterable[int] | None = None, temperature: bool = True,
         ylim: tuple[float, float] | None = None, log: bool = False,
         title: str | None = None) -> Figure:
    """Draws a run's compositions over process time.

    Parameters
    ----------
    result : Result, str or pathlib.Path
        A run's result, or a run folder (read with ``Result.from_folder``).
    which : {"receiver", "cube", "vapour"}
        The receiver's liquid, the cube's liquid or the distillate (the vapour leaving the
        top tray). The receiver's composition is left out while it holds less than
        ``RECEIVER_TRACE_G`` g (its start, the program's seed of 1e-5 g).
    ax : matplotlib.axes.Axes, optional
        Draw into these axes (the legend then goes inside them); by default a new figure.
    components : iterable of int, optional
        The component numbers to draw, 1 ... 10 (all by default).
    temperature : bool
        Draw the top tray's boiling temperature (dashed) on a second y axis (°C), and on
        the cube's chart the cube's (the still's, dotted) beside it.
    ylim : (float, float), optional
        The composition axis' limits (mass %); by default fitted to the curves drawn.
    log : bool
        A logarithmic composition axis, for components at a few hundredths of a percent.
    title : str, optional
        The title; by default "<composition> composition".

    Returns
    -------
    matplotlib.figure.Figure

    Raises
    ------
    ValueError
        For another ``which``, a component number outside 1 ... 10, or ``ylim`` that is
        not two increasing numbers (above 0 with ``log``).
    """
    import matplotlib.pyplot as plt

    if not isinstance(result, Result):
        result = Result.from_folder(result)
    if which not in WHICH:
        raise ValueError(f"which={which!r}: choose one of {', '.join(map(repr, WHICH))}")
    chosen = _components(components)
    if ylim is not None:
        lo, hi = (float(v) for v in ylim)
        if not lo < hi or (log and lo <= 0):
            raise ValueError(f"ylim={ylim!r}: two increasing limits (mass %)"
                             + (", above 0 on a log axis" if log else ""))
    own = ax is None
    if ax is None:
        fig, (ax, legend_ax) = plt.subplots(1, 2, figsize=(9.5, 5), layout="constrained",
                                            gridspec_kw={"width_ratios": [1, 0.001]})
        legend_ax.axis("off")
    else:
        fig, legend_ax = ax.figure, None
    colours = plt.get_cmap("tab10")

    handles = []
    for n, s in enumerate(result.series):
        percent = s.percent(which)
        if which == "receiver":
            percent = np.where(s.receiver_holds_liquid()[:, None], percent, np.nan)
        for i in chosen:
            line, = ax.plot(s.time, percent[:, i - 1], color=colours(i - 1), linewidth=1.4,
                            label=component_label(i) if n == 0 else "_nolegend_")
            if n == 0:
                handles.append(line)
    ax.set_xlabel("process time (min)")
    ax.set_ylabel(f"{WHICH[which]} (mass %)")
    if log:
        ax.set_yscale("log")
    if ylim is not None:
        ax.set_ylim(*ylim)
    elif not log:
        ax.set_ylim(bottom=0)
    if result.series and len(result.series[0]):
        ax.set_xlim(result.series[0].time[0], result.series[-1].time[-1])
    ax.set_title(title if title is not None else f"{WHICH[which].capitalize()} composition")
    ax.grid(True, linewidth=0.3)

    if temperature:
        tax = ax.twinx()
        curves = [("top_temperature", "top-tray temperature", "--")]
        if which == "cube":
            curves.append(("cube_temperature", "cube (still) temperature", ":"))
        for attr, label, style in curves:
            for n, s in enumerate(result.series):
                line, = tax.plot(s.time, getattr(s, attr), color="black", linestyle=style,
                                 linewidth=1.2, label=label if n == 0 else "_nolegend_")
                if n == 0:
                    handles.append(line)
        tax.set_ylabel("temperature (°C)" if which == "cube" else "top-tray temperature (°C)")

    labels = _mark_cuts(ax, result)
    if own:
        legend_ax.legend(handles=handles, loc="upper left", bbox_to_anchor=(0.0, 1.0),
                         fontsize=8, frameon=False, borderaxespad=0.0)
    else:
        ax.legend(handles=handles, loc="best", fontsize=8)
    _place_cut_labels(fig, ax, labels)
    return fig


def _mark_cuts(ax: Axes, result: Result) -> list[tuple[Any, float]]:
    """A dotted line at the start of every calculation after the first, and every
    calculation's name at its start, along the line, when there are several: (the name's
    text, the calculation's length in min) for each."""
    texts: list[tuple[Any, float]] = []
    if len(result.series) < 2:
        return texts
    for n, s in enumerate(result.series):
        if len(s) == 0:
            continue
        if n > 0:
            ax.axvline(s.time[0], color="0.4", linestyle=":", linewidth=1.0)
        text = ax.annotate(cut_label(result, s.calculation), xy=(s.time[0], 1.0),
                           xycoords=("data", "axes fraction"), xytext=(3, -4),
                           textcoords="offset points", ha="left", va="top", rotation=90,
                           fontsize=8, color="0.3")
        texts.append((text, s.time[-1] - s.time[0]))
    return texts


def _place_cut_labels(fig: Figure, ax: Axes, labels: Sequence[tuple[Any, float]]) -> None:
    """Keeps every cut's name inside the axes and clear of the others: one that would leave
    them on the right goes to the left of its line; where two would still meet, the longer
    cut keeps its name; one that would leave the axes is left out."""
    if not labels:
        return
    fig.draw_without_rendering()
    renderer = fig.canvas.get_renderer()
    box = ax.get_window_extent(renderer)
    placed: list[Any] = []
    for text, _ in sorted(labels, key=lambda pair: -pair[1]):
        extent = text.get_window_extent(renderer)
        if extent.x1 > box.x1:
            text.set_ha("right")
            text.set_position((-3, -4))
            extent = text.get_window_extent(renderer)
        inside = box.x0 <= extent.x0 and extent.x1 <= box.x1 and box.y0 <= extent.y0
        if not inside or any(extent.overlaps(p) for p in placed):
            text.set_visible(False)
            continue
        placed.append(extent)


def plot_profile(result: Result, time: float, calculation: int | None = None,
                 components: Iterable[int] | None = None, vapour: bool = False,
                 title: str | None = None) -> Figure:
    """Draws the column's profile at the record nearest to ``time``: each stage's boiling
    temperature and its liquid's composition, the cube at the bottom, the top tray at the top.

    Parameters
    ----------
    result : Result
        A run made with ``profile=True``.
    time : float
        Process time (min); the nearest record is drawn.
    calculation : int, optional
        Look only at this calculation's records.
    components : iterable of int, optional
        The component numbers to draw, 1 ... 10 (all by default).
    vapour : bool
        Also draw the vapour in equilibrium with each stage's liquid (dashed).
    title : str, optional
        The title; by default the calculation's name and the record's time.

    Returns
    -------
    matplotlib.figure.Figure

    Raises
    ------
    ValueError
        When the run has no profile table, or for a component number outside 1 ... 10.
    """
    import matplotlib.pyplot as plt
    from matplotlib.ticker import MaxNLocator

    profile = result.profile(time, calculation)
    chosen = _components(components)
    fig, (tax, cax, legend_ax) = plt.subplots(
        1, 3, figsize=(9.5, 5), layout="constrained", sharey=False,
        gridspec_kw={"width_ratios": [1, 1.6, 0.001]})
    legend_ax.axis("off")
    colours = plt.get_cmap("tab10")
    tax.plot(profile.temperature, profile.stage, color="black", marker="o", markersize=3)
    tax.set_xlabel("boiling temperature (°C)")
    tax.set_ylabel("stage (1 the cube, top tray last)")
    handles = []
    for i in chosen:
        line, = cax.plot(profile.liquid_percent[:, i - 1], profile.stage, color=colours(i - 1),
                         marker="o", markersize=3, label=component_label(i))
        handles.append(line)
        if vapour:
            cax.plot(profile.vapour_percent[:, i - 1], profile.stage, color=colours(i - 1),
                     linestyle="--", linewidth=1.0)
    if vapour:
        handles.append(plt.Line2D([], [], color="0.3", linestyle="--", label="vapour (dashed)"))
    cax.set_xlabel("liquid (mass %)" + (", vapour dashed" if vapour else ""))
    cax.set_xlim(left=0)
    for a in (tax, cax):
        a.yaxis.set_major_locator(MaxNLocator(integer=True))
        a.set_ylim(profile.stage[0] - 0.3, profile.stage[-1] + 0.3)
        a.grid(True, linewidth=0.3)
    cax.tick_params(labelleft=False)
    legend_ax.legend(handles=handles, loc="upper left", bbox_to_anchor=(0.0, 1.0), fontsize=8,
                     frameon=False, borderaxespad=0.0)
    what = "final state" if profile.is_final else f"{profile.time:.1f} min"
    fig.suptitle(title if title is not None else
                 f"Column profile: {cut_label(result, profile.calculation)}, {what}")
    return fig
