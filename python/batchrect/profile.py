"""Column profiles: every stage's boiling temperature and liquid and vapour compositions at
every record, from the long-format table the program writes with ``--profile FILE``.

Stages are numbered as the concentration files number them: stage 1 is the cube, then the
trays from the bottom up, the top tray last.
"""

from __future__ import annotations

import csv
from dataclasses import dataclass
from pathlib import Path

import numpy as np

from ._display import html_table, number, text_of
from .run_folder import PROFILE_FILE_NAME

__all__ = ["Profile", "ProfileTable", "read_profile", "PROFILE_COLUMNS", "PROFILE_FILE_NAME"]

COMPONENTS = 10
PROFILE_COLUMNS = (["calculation", "kind", "time_min", "stage", "temperature_c"]
                   + [f"{part}_mass_pct_{i}" for part in ("liquid", "vapour")
                      for i in range(1, COMPONENTS + 1)])


@dataclass(repr=False)
class Profile:
    """The column at one record.

    Attributes
    ----------
    calculation : int
        The calculation's number, from 1.
    time : float
        Process time (min).
    is_final : bool
        Whether the record is the calculation's final state.
    stage : numpy.ndarray
        Stage numbers: 1 the cube, the top tray last.
    temperature : numpy.ndarray
        Boiling temperature of each stage's liquid (°C).
    liquid_percent, vapour_percent : numpy.ndarray
        Mass % of each stage's liquid and of the vapour in equilibrium with it, one row per
        stage, column ``i - 1`` component ``i``.
    """

    calculation: int
    time: float
    is_final: bool
    stage: np.ndarray
    temperature: np.ndarray
    liquid_percent: np.ndarray
    vapour_percent: np.ndarray

    def __len__(self) -> int:
        return len(self.stage)

    def _summary(self) -> tuple[str, list[str], list[list[str]], list[str]]:
        what = "final state" if self.is_final else "interval record"
        title = (f"Profile: calculation {self.calculation}, {number(self.time, 3)} min "
                 f"({what}), {len(self)} stages")
        main = np.argsort(self.liquid_percent.mean(axis=0))[::-1][:3]
        head = ["stage", "°C"] + [f"liquid {i + 1} (%)" for i in main]
        rows = [[_stage_name(int(j), len(self)), number(t)]
                + [number(self.liquid_percent[k, i]) for i in main]
                for k, (j, t) in enumerate(zip(self.stage, self.temperature))]
        return title, head, rows, []

    def __repr__(self) -> str:
        return text_of(self._summary())

    def _repr_html_(self) -> str:
        return html_table(*self._summary())


def _stage_name(stage: int, stages: int) -> str:
    if stage == 1:
        return "1 cube"
    return f"{stage} top tray" if stage == stages else str(stage)


@dataclass(repr=False)
class ProfileTable:
    """A whole run's profiles: one ``Profile`` per record, in the table's order."""

    records: list[Profile]

    def __len__(self) -> int:
        return len(self.records)

    def times(self, calculation: int | None = None) -> np.ndarray:
        """The records' process times (min), of one calculation or of all."""
        return np.array([p.time for p in self._of(calculation)])

    def _of(self, calculation: int | None) -> list[Profile]:
        return [p for p in self.records if calculation is None or p.calculation == calculation]

    def at(self, time: float, calculation: int | None = None) -> Profile:
        """The profile of the record nearest to ``time`` (min), of one calculation or of all
        (the earlier record where two are as near).

        Raises
        ------
        ValueError
            When there is no record (of that calculation).
        """
        records = self._of(calculation)
        if not records:
            raise ValueError("no profile" + (f" of calculation {calculation}"
                                             if calculation is not None else ""))
        times = np.array([p.time for p in records])
        return records[int(np.argmin(np.abs(times - float(time))))]

    def __repr__(self) -> str:
        calcs = sorted({p.calculation for p in self.records})
        return (f"ProfileTable: {len(self)} records of {len(calcs)} calculation(s), "
                f"{len(self.records[0]) if self.records else 0} stages")


def read_profile(path: str | Path) -> ProfileTable:
    """Reads the profile table a run wrote with ``--profile FILE``.

    Raises
    ------
    ValueError
        When the file is not a profile table.
    """
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    if not rows or rows[0] != PROFILE_COLUMNS:
        raise ValueError(f"{path}: not a batchrect profile table (its header differs)")
    records: list[Profile] = []
    start = 1
    while start < len(rows):
        # One record: its stages' rows in order, from stage 1 on.
        end = start + 1
        while end < len(rows) and int(rows[end][3]) != 1:
            end += 1
        block = rows[start:end]
        if any(len(r) != len(PROFILE_COLUMNS) for r in block):
            raise ValueError(f"{path}: a row without every column")
        numbers = np.array([[float(x) for x in r[4:]] for r in block])
        records.append(Profile(calculation=int(block[0][0]), time=float(block[0][2]),
                               is_final=block[0][1] == "final",
                               stage=np.array([int(r[3]) for r in block]),
                               temperature=numbers[:, 0],
                               liquid_percent=numbers[:, 1:1 + COMPONENTS],
                               vapour_percent=numbers[:, 1 + COMPONENTS:]))
        start = end
    return ProfileTable(records)
