"""Charts of a run with matplotlib: compositions over process time, the top-tray temperature
on a second axis, the calculations' boundaries marked."""

from __future__ import annotations

__all__ = ["plot", "component_label", "WHICH"]

_COMPONENTS = 10
_BASE = 8
WHICH = {"receiver": "receiver liquid", "cube": "cube liquid", "vapour": "top-tray vapour"}


def component_label(i: int) -> str:
    """The legend's name of component ``i`` (1 ... 10), as the guide names it."""
    return f"component {i} (base component)" if i == _BASE else f"component {i}"


def plot(result, which: str = "receiver", ax=None, components=None, temperature: bool = True):
    """Draws a run's compositions over process time and returns the matplotlib Figure.

    ``result`` is a ``Result`` (or a run folder, read with ``Result.from_folder``);
    ``which`` chooses the receiver's liquid, the cube's liquid or the top tray's vapour;
    ``components`` the component numbers to draw (all ten by default). With
    ``temperature``, the top-tray temperature is drawn on a second y axis (°C). Every
    calculation after the first starts at a dotted vertical line.
    """
    import matplotlib.pyplot as plt
    from .result import Result

    if not isinstance(result, Result):
        result = Result.from_folder(result)
    if which not in WHICH:
        raise ValueError(f"which={which!r}: choose one of {', '.join(map(repr, WHICH))}")
    components = list(range(1, _COMPONENTS + 1)) if components is None else list(components)
    for i in components:
        if not 1 <= i <= _COMPONENTS:
            raise ValueError(f"components: {i} is not a component number 1 ... {_COMPONENTS}")
    if ax is None:
        fig, ax = plt.subplots(figsize=(9, 5), layout="constrained")
    else:
        fig = ax.figure
    colours = plt.get_cmap("tab10")

    handles = []
    for n, s in enumerate(result.series):
        percent = s.percent(which)
        for i in components:
            line, = ax.plot(s.time, percent[:, i - 1], color=colours(i - 1), linewidth=1.4,
                            label=component_label(i) if n == 0 else "_nolegend_")
            if n == 0:
                handles.append(line)
        if n > 0:
            ax.axvline(s.time[0], color="0.4", linestyle=":", linewidth=1.0)
            ax.annotate(f"calculation {s.calculation}", xy=(s.time[0], 1.0),
                        xycoords=("data", "axes fraction"), xytext=(3, -3),
                        textcoords="offset points", ha="left", va="top", fontsize=8, color="0.3")
    ax.set_xlabel("process time (min)")
    ax.set_ylabel(f"{WHICH[which]} (mass %)")
    ax.set_ylim(0, 100)
    if result.series:
        ax.set_xlim(result.series[0].time[0], result.series[-1].time[-1])
    ax.set_title(f"{WHICH[which].capitalize()} composition")
    ax.grid(True, linewidth=0.3)

    if temperature:
        tax = ax.twinx()
        for n, s in enumerate(result.series):
            line, = tax.plot(s.time, s.top_temperature, color="black", linestyle="--",
                             linewidth=1.2,
                             label="top-tray temperature" if n == 0 else "_nolegend_")
            if n == 0:
                handles.append(line)
        tax.set_ylabel("top-tray temperature (°C)")
    ax.legend(handles=handles, loc="upper left",
              bbox_to_anchor=(1.08 if temperature else 1.01, 1.0), fontsize=8, frameon=False)
    return fig
