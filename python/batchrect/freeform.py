"""Free-form reading of task and concentration files, by the program's rules.

Each read statement starts at the next line and reads as many lines as its list
needs; whatever is left of its last line is skipped (so a line may carry a comment
after its values).  Values are separated by blanks, commas or line ends; ``r*v``
stands for ``r`` copies of ``v``; an empty value between two commas, and every
value after a slash, leave the variable as it was.
"""

from __future__ import annotations

from dataclasses import dataclass
import os
from pathlib import Path
import re
import stat

from .errors import FreeFormError

__all__ = ["FreeFormError", "FreeFormReader", "read_text", "INT1", "INT2", "INT4", "REAL4", "REAL8",
           "LOGICAL", "TEXT20"]

INT1, INT2, INT4 = "int1", "int2", "int4"
REAL4, REAL8 = "real4", "real8"
LOGICAL = "logical"
TEXT20 = "text20"

_INT_RANGES = {INT1: (-2**7, 2**7 - 1), INT2: (-2**15, 2**15 - 1), INT4: (-2**31, 2**31 - 1)}
_INTEGER = re.compile(r"[+-]?\d+")
# Integer, decimal and exponent forms; the exponent letter (E, D) may be missing
# before a signed exponent, as wide exponent fields print it (0.12345678-100).
_REAL = re.compile(r"([+-]?(?:\d+\.?\d*|\.\d+))(?:[EeDd]([+-]?\d+)|([+-]\d+))?")
_REAL4_MAX = 3.4028234663852886e38


_BYTE_ORDER_MARK = b"\xef\xbb\xbf"


def read_text(path: str | Path) -> str:
    """The text of a file the program reads, as it reads it: a regular file only (a FIFO or
    a device is refused at once, never waited on), a UTF-8 byte-order mark skipped, and
    names kept as their bytes (a byte that is not UTF-8 held as a surrogate, as ``os``
    holds file names, so that it is written back as it was)."""
    path = Path(path)
    # Opened without waiting for a writer, so that a FIFO can be told and refused.
    with open(os.open(path, os.O_RDONLY | os.O_NONBLOCK), "rb") as f:
        if not stat.S_ISREG(os.fstat(f.fileno()).st_mode):
            raise FreeFormError(str(path), 0, "not a regular file (a FIFO or a device): name "
                                              "a file")
        data = f.read()
    if data.startswith(_BYTE_ORDER_MARK):
        data = data[len(_BYTE_ORDER_MARK):]
    return data.decode("utf-8", "surrogateescape")


@dataclass
class _Item:
    text: str | None      # None: a null value
    quoted: bool = False
    repeat: int = 1
    slash: bool = False
    column: int = 0       # where the value begins on its line, from 1


class FreeFormReader:
    """Reads free-form statements from the text of one file."""

    def __init__(self, text: str, file: str = "<text>"):
        self._lines = text.replace("\r\n", "\n").split("\n")
        if self._lines and self._lines[-1] == "":
            self._lines.pop()
        self._next = 0          # index of the next unread line
        self.file = file
        self.line = 0           # number (from 1) of the line last read
        self.column = 0         # where on it the value last looked at begins (from 1)

    def at_end(self) -> bool:
        """Whether every line has been read."""
        return self._next >= len(self._lines)

    def read(self, kinds, values=None, names=None) -> list:
        """One read statement: values for ``kinds``, starting at the next line.

        ``values`` holds the variables' current values (what a null or a slash leaves);
        by default they are None. ``names``, the variables' names in the file's layout, are
        given in an error with the line and column of the value that cannot be read.
        """
        out = list(values) if values is not None else [None] * len(kinds)
        t = 0
        try:
            items = self._items()
            while t < len(kinds):
                item = next(items)
                if item.slash:
                    break
                for _ in range(item.repeat):
                    if t >= len(kinds):
                        break
                    if item.text is not None:
                        self.column = item.column
                        out[t] = self._convert(item.text, item.quoted, kinds[t])
                    t += 1
        except FreeFormError as e:
            if names is None or e.variable:
                raise
            raise FreeFormError(e.file, e.line, e.problem, e.column,
                                names[min(t, len(names) - 1)]) from None
        return out

    def _error(self, problem: str) -> FreeFormError:
        return FreeFormError(self.file, self.line, problem, self.column or None)

    def _new_line(self) -> str:
        if self._next >= len(self._lines):
            self.line, self.column = len(self._lines), 0
            raise self._error("the file ends before the values this step needs")
        text = self._lines[self._next]
        self._next += 1
        self.line = self._next
        return text

    def _items(self):
        line = self._new_line()
        pos = 0
        after_value = False
        while True:
            while pos < len(line) and line[pos] in " \t":
                pos += 1
            if pos >= len(line):
                line, pos = self._new_line(), 0
                continue
            c = line[pos]
            if c == ",":
                pos += 1
                if not after_value:
                    yield _Item(None)
                after_value = False
                continue
            if c == "/":
                yield _Item(None, slash=True)
                return
            after_value = True
            repeat = 1
            self.column = pos + 1
            m = re.match(r"(\d+)\*", line[pos:])
            if m:
                repeat = int(m.group(1))
                if repeat == 0:
                    raise self._error("a repeat count of zero")
                pos += m.end()
                if pos >= len(line) or line[pos] in " \t,/":
                    yield _Item(None, repeat=repeat)
                    continue
            if line[pos] in "'\"":
                delimiter = line[pos]
                pos += 1
                text = []
                while True:
                    if pos >= len(line):
                        raise self._error("a quoted name is not closed on its line")
                    ch = line[pos]
                    pos += 1
                    if ch == delimiter:
                        if pos < len(line) and line[pos] == delimiter:
                            text.append(ch)
                            pos += 1
                            continue
                        break
                    text.append(ch)
                if pos < len(line) and line[pos] not in " \t,/":
                    raise self._error("text follows a closing quote")
                yield _Item("".join(text), quoted=True, repeat=repeat, column=self.column)
                continue
            start = pos
            while pos < len(line) and line[pos] not in " \t,/":
                pos += 1
            yield _Item(line[start:pos], repeat=repeat, column=self.column)

    def _convert(self, text: str, quoted: bool, kind: str) -> int | float | bool | str:
        if kind in _INT_RANGES:
            if quoted or not _INTEGER.fullmatch(text):
                raise self._error(f"'{text}' is not a whole number")
            value = int(text)
            lo, hi = _INT_RANGES[kind]
            if not lo <= value <= hi:
                raise self._error(f"{value} lies outside {lo} ... {hi}")
            return value
        if kind in (REAL4, REAL8):
            m = None if quoted else _REAL.fullmatch(text)
            if m is None:
                raise self._error(f"'{text}' is not a number")
            mantissa, exponent = m.group(1), m.group(2) or m.group(3)
            real = float(mantissa + ("e" + exponent if exponent else ""))
            limit = _REAL4_MAX if kind == REAL4 else float("inf")
            if abs(real) > limit or real in (float("inf"), float("-inf")):
                raise self._error(f"'{text}' is too large")
            return real
        if kind == LOGICAL:
            k = 1 if text.startswith(".") else 0
            c = text[k:k + 1] if not quoted else ""
            if c in ("T", "t"):
                return True
            if c in ("F", "f"):
                return False
            raise self._error(f"'{text}' is not a logical (T or F)")
        if kind == TEXT20:
            # The program keeps a name's first 20 bytes.
            return text.encode("utf-8", "surrogateescape")[:20].decode("utf-8", "surrogateescape")
        raise ValueError(f"unknown kind {kind}")
