"""How the package's objects show themselves: a few aligned lines for ``repr`` and a small
HTML table for a notebook, both from one list of rows."""

from __future__ import annotations

from html import escape
from typing import Sequence

__all__ = ["text_table", "html_table", "number", "span"]


def number(x: float, digits: int = 2) -> str:
    """A number as a report gives it: fixed point with ``digits`` decimals, whole numbers
    without them, and "–" for a missing value (NaN)."""
    x = float(x)
    if x != x:
        return "–"
    if x == int(x) and abs(x) < 1e15:
        return f"{int(x)}"
    return f"{x:.{digits}f}"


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


def html_table(title: str, headings: Sequence[str], rows: Sequence[Sequence[str]],
               notes: Sequence[str] = ()) -> str:
    """The same as an HTML table under a bold title, with notes below it."""
    head = "".join(f"<th>{escape(str(h))}</th>" for h in headings)
    body = "".join("<tr>" + "".join(f"<td>{escape(str(c))}</td>" for c in r) + "</tr>"
                   for r in rows)
    after = "".join(f"<div>{escape(n)}</div>" for n in notes)
    return (f"<div><strong>{escape(title)}</strong>"
            f"<table><thead><tr>{head}</tr></thead><tbody>{body}</tbody></table>{after}</div>")
