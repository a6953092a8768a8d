"""How the package's objects show themselves: a few aligned lines for ``repr`` and a small
HTML table for a notebook, both from one list of rows."""

from __future__ import annotations

from html import escape
from typing import Sequence

__all__ = ["text_table", "html_table", "text_of", "number", "span", "short",
           "calculation_repr", "task_summary"]

Summary = tuple[str, Sequence[str], Sequence[Sequence[str]], Sequence[str]]


def number(x: float, digits: int = 2) -> str:
    """A number as a report gives it: fixed point with ``digits`` decimals, "–" for a
    missing value (NaN)."""
    x = float(x)
    return "–" if x != x else f"{x:.{digits}f}"


def short(x: float) -> str:
    """A value of the task as it was given, in as few digits as it needs (``50``, ``47.5``,
    ``333.203125``)."""
    return f"{float(x):.10g}"


def span(first: float, last: float, digits: int = 2) -> str:
    """A value's change over a calculation: ``first → last``."""
    return f"{number(first, digits)} → {number(last, digits)}"


def text_table(headings: Sequence[str], rows: Sequence[Sequence[str]], indent: str = "  ") -> str:
    """Rows of text cells under their headings, each column as wide as its widest cell; the
    first column left-aligned, the others right-aligned."""
    widths = [max(len(str(r[k])) for r in [headings, *rows]) for k in range(len(headings))]

    def line(cells):
        parts = [str(c).ljust(w) if k == 0 else str(c).rjust(w)
                 for k, (c, w) in enumerate(zip(cells, widths))]
        return (indent + "  ".join(parts)).rstrip()

    return "\n".join([line(headings), *(line(r) for r in rows)])


def text_of(summary: Summary) -> str:
    """A summary as ``repr`` shows it: the title, the table indented under it, the notes."""
    title, headings, rows, notes = summary
    return "\n".join([title, *([text_table(headings, rows)] if rows else []),
                      *("  " + n for n in notes)])


def html_table(title: str, headings: Sequence[str], rows: Sequence[Sequence[str]],
               notes: Sequence[str] = ()) -> str:
    """The same as an HTML table under a bold title, with notes below it."""
    head = "".join(f"<th>{escape(str(h))}</th>" for h in headings)
    body = "".join("<tr>" + "".join(f"<td>{escape(str(c))}</td>" for c in r) + "</tr>"
                   for r in rows)
    after = "".join(f"<div>{escape(n)}</div>" for n in notes)
    return (f"<div><strong>{escape(title)}</strong>"
            f"<table><thead><tr>{head}</tr></thead><tbody>{body}</tbody></table>{after}</div>")


def calculation_repr(c) -> str:
    """One line for a calculation of a task: its time, flows, start and saved state."""
    name = getattr(c, "name", None)
    start = (f"fresh start from '{c.conc_in}'" if c.fresh_start
             else f"continues '{c.conc_in}'" + (", empty receiver" if c.empty_receiver else ""))
    ratio = c.reflux_ratio
    return (f"Calculation({repr(name) + ': ' if name else ''}{short(c.final_time)} min in "
            f"{c.intervals} intervals, vapour {short(c.vapour_flow)} g/min, reflux "
            f"{short(c.reflux_flow)} g/min (ratio {'total' if ratio == float('inf') else short(ratio)}), "
            f"{start} -> '{c.conc_out}')")


def task_summary(task) -> Summary:
    """The column, the charge and the calculations of a task, as a table."""
    trays = task.stages - 1
    title = (f"Task: cube + {trays} tray{'' if trays == 1 else 's'} of {short(task.hold_up)} g, "
             f"mode {task.mode}, {'a chart per calculation' if task.new_chart else 'one chart'}")
    notes = []
    for name in dict.fromkeys(c.conc_in for c in task.calculations if c.fresh_start):
        try:
            charge = task.charge(name)
        except (OSError, ValueError):  # a charge that cannot be read is shown as unknown
            charge = None
        notes.append(f"charge {name}: " + ("not found" if charge is None else
                     f"{short(charge.amount)} g of "
                     + ", ".join(short(p) for p in charge.percentages) + " mass %"))
    named = any(getattr(c, "name", "") for c in task.calculations)
    head = ["calc", *(["name"] if named else []), "time (min)", "intervals", "vapour (g/min)",
            "reflux (g/min)", "ratio", "starts from", "saves"]
    rows = []
    for n, c in enumerate(task.calculations, start=1):
        ratio = c.reflux_ratio
        start = ("charge " if c.fresh_start else "") + c.conc_in \
            + (", empty receiver" if not c.fresh_start and c.empty_receiver else "")
        rows.append([str(n), *([getattr(c, "name", "")] if named else []), short(c.final_time),
                     str(c.intervals), short(c.vapour_flow), short(c.reflux_flow),
                     "total" if ratio == float("inf") else f"{ratio:.3g}", start, c.conc_out])
    return title, head, rows, notes


def _main_components(percent, count: int = 3) -> str:
    order = sorted(range(len(percent)), key=lambda i: -float(percent[i]))[:count]
    return ", ".join(f"{i + 1}: {float(percent[i]):.2f}" for i in order)


def planned_cut_repr(c) -> str:
    """One line for a planned cut: its name, times, receiver and head temperature."""
    return (f"PlannedCut({c.name!r}: {short(c.final_time)} min, ends at {number(c.end_time)} min, "
            f"receiver {number(c.receiver, 1)} g ({_main_components(c.receiver_percent)} mass %), "
            f"top tray {number(c.top_temperature)} °C)")


def plan_summary(plan) -> Summary:
    """A plan's cuts as a table: what each collected, and when it ended."""
    n = len(plan.cuts)
    title = (f"Plan: {n} cut{'' if n == 1 else 's'}, found in {plan.runs} runs of the program"
             if plan.runs else f"Plan: {n} cut{'' if n == 1 else 's'}")
    head = ["cut", "calculations", "own time (min)", "ends at (min)", "receiver (g)",
            "top tray (°C)", "receiver (mass %)"]
    rows = [[c.name, str(getattr(c, "calculations", 1)), short(c.final_time), number(c.end_time),
             number(c.receiver, 1), number(c.top_temperature),
             _main_components(c.receiver_percent)] for c in plan.cuts]
    notes = [f"task file {plan.path}"] if plan.path is not None else []
    notes.append("the cut report: plan.report()")
    return title, head, rows, notes
