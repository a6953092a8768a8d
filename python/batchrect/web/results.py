"""A finished run as the page shows it: the series of every calculation for the charts, the
column profile at every cut's end, the cut report; and its figures and folder as downloads."""

from __future__ import annotations

import io
import math
from pathlib import Path
import zipfile

import numpy as np

from .work import Comparison, PlanRun

__all__ = ["plan_json", "comparison_json", "cut_report", "figure_bytes", "folder_zip"]


def _clean(x):
    """A number JSON can carry: NaN as null, an infinity (total reflux, say) as its text."""
    if isinstance(x, (float, np.floating)):
        x = float(x)
        if math.isnan(x):
            return None
        return x if math.isfinite(x) else ("inf" if x > 0 else "-inf")
    if isinstance(x, np.integer):
        return int(x)
    return x


def _column(a) -> list:
    return [_clean(v) for v in np.asarray(a).tolist()]


def _series_json(series, name: str) -> dict:
    return {"number": series.calculation, "name": name, "time": _column(series.time),
            "top_temperature": _column(series.top_temperature),
            "cube_temperature": _column(series.cube_temperature),
            "cube_g": _column(series.cube), "receiver_g": _column(series.receiver),
            "receiver": [_column(r) for r in series.receiver_percent],
            "cube": [_column(r) for r in series.cube_percent],
            "vapour": [_column(r) for r in series.vapour_percent]}


def profile_json(run: PlanRun, time: float) -> dict:
    """The column at the record nearest to ``time`` (min): every stage's boiling temperature
    and liquid and vapour compositions, from the run's profile table."""
    p = run.result.profile(time)
    labels = ["cube"] + [f"tray {int(k) - 1}" for k in p.stage[1:]]
    return {"time": _clean(p.time), "calculation": p.calculation,
            "name": run.names[p.calculation - 1], "final": bool(p.is_final), "stages": labels,
            "temperature": _column(p.temperature),
            "liquid": [_column(row) for row in p.liquid_percent],
            "vapour": [_column(row) for row in p.vapour_percent]}


def cut_report(run: PlanRun) -> dict:
    """The cut report: one row per cut. The package's own report where it has one
    (``Result.cuts()``), else every calculation's final state."""
    result = run.result
    if hasattr(result, "cuts"):
        frame = result.cuts()
        return {"columns": [str(c) for c in frame.columns],
                "rows": [[_clean(v) for v in row] for row in frame.itertuples(index=False)]}
    columns = (["cut", "ends at (min)", "receiver (g)", "top tray (°C)"]
               + [f"component {i} (%)" for i in range(1, 11)])
    rows = []
    for name, state in zip(run.names, result.final_states):
        if state is None:
            continue
        rows.append([name, _clean(state.time), _clean(state.receiver),
                     _clean(state.top_temperature)] + _column(state.receiver_percent))
    return {"columns": columns, "rows": rows}


def plan_json(run: PlanRun) -> dict:
    names = run.names
    return {"calculations": [_series_json(s, names[s.calculation - 1]
                                          if s.calculation <= len(names) else "")
                             for s in run.result.series],
            "cut_ends": [{"name": names[s.calculation - 1], "time": _clean(s.time[-1])}
                         for s in run.result.series if s.calculation <= len(names)],
            "cuts": cut_report(run),
            "ends": [c.final_time for c in run.task.calculations],
            "warnings": run.result.warnings}


def comparison_json(comparison: Comparison) -> dict:
    points = []
    columns = None
    rows = []
    for value, r in zip(comparison.values, comparison.runs):
        if isinstance(r, str):
            points.append({"value": value, "error": r})
            continue
        points.append({"value": value, **plan_json(r)})
        report = cut_report(r)
        columns = columns or [comparison.variable] + report["columns"]
        rows += [[value] + row for row in report["rows"]]
    return {"variable": comparison.variable, "points": points,
            "cuts": {"columns": columns or [], "rows": rows}}


FIGURES = ("receiver", "cube", "vapour")
FORMATS = {"png": "image/png", "svg": "image/svg+xml"}


def figure_bytes(run: PlanRun, which: str, fmt: str) -> bytes:
    """The package's figure of the run's receiver, cube or top vapour, as PNG or SVG."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ..plotting import plot
    fig = plot(run.result, which=which)
    try:
        out = io.BytesIO()
        fig.savefig(out, format=fmt, dpi=120)
        return out.getvalue()
    finally:
        plt.close(fig)


def folder_zip(folder: Path) -> bytes:
    """The run folder as a zip: the task file, the charge and every output."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for path in sorted(Path(folder).iterdir()):
            if path.is_file() and not path.name.startswith("."):  # not the package's mark
                z.write(path, path.name)
    return out.getvalue()
