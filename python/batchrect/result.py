"""What a run gives back: its table as numpy series per calculation, its final states,
its console text and exit status."""

from __future__ import annotations

import csv
from dataclasses import dataclass
from pathlib import Path

import numpy as np

from .concentration import State, read_state

__all__ = ["Series", "Result", "read_table", "TABLE_COLUMNS", "TABLE_FILE_NAME"]

_COMPONENTS = 10
# The table's name in a run folder. It is longer than the 20 characters of a name in the
# task file, so no file the task names can be it.
TABLE_FILE_NAME = "batchrect-run-table.csv"
TABLE_COLUMNS = (["calculation", "kind", "time_min", "cube_g", "receiver_g", "top_temperature_c"]
                 + [f"{part}_{i}" for part in ("cube", "receiver", "vapour")
                    for i in range(1, _COMPONENTS + 1)])


@dataclass
class Series:
    """One calculation's records: every interval record, then its final state (the last row).

    Times are process times (min), amounts in g, the temperature of the top tray in °C, the
    percentages (mass %) one row per record and one column per component.
    """

    calculation: int
    time: np.ndarray
    cube: np.ndarray
    receiver: np.ndarray
    top_temperature: np.ndarray
    cube_percent: np.ndarray
    receiver_percent: np.ndarray
    vapour_percent: np.ndarray
    is_final: np.ndarray  #: True on the final state's row

    def __len__(self) -> int:
        return len(self.time)

    def percent(self, which: str) -> np.ndarray:
        """The percentages of "receiver", "cube" or "vapour" (the top tray's)."""
        try:
            return {"receiver": self.receiver_percent, "cube": self.cube_percent,
                    "vapour": self.vapour_percent}[which]
        except KeyError:
            raise ValueError(f"which={which!r}: choose 'receiver', 'cube' or 'vapour'") from None

    @property
    def intervals(self) -> "Series":
        """The interval records alone, without the final state."""
        keep = ~self.is_final
        return Series(self.calculation, *(a[keep] for a in (
            self.time, self.cube, self.receiver, self.top_temperature, self.cube_percent,
            self.receiver_percent, self.vapour_percent, self.is_final)))

    @property
    def final_row(self) -> dict:
        """The final state's row as a dict of the table's columns (None when it is missing)."""
        rows = np.flatnonzero(self.is_final)
        if len(rows) == 0:
            return None
        k = rows[-1]
        row = {"calculation": self.calculation, "kind": "final", "time_min": self.time[k],
               "cube_g": self.cube[k], "receiver_g": self.receiver[k],
               "top_temperature_c": self.top_temperature[k]}
        for part, a in (("cube", self.cube_percent), ("receiver", self.receiver_percent),
                        ("vapour", self.vapour_percent)):
            for i in range(_COMPONENTS):
                row[f"{part}_{i + 1}"] = a[k, i]
        return row


def read_table(path) -> list[Series]:
    """Reads the table a run wrote with ``--csv`` into one ``Series`` per calculation."""
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    if not rows or rows[0] != TABLE_COLUMNS:
        raise ValueError(f"{path}: not a batchrect table (its header differs)")
    by_calc: dict[int, list] = {}
    for row in rows[1:]:
        if len(row) != len(TABLE_COLUMNS):
            raise ValueError(f"{path}: a row of {len(row)} cells, not {len(TABLE_COLUMNS)}")
        by_calc.setdefault(int(row[0]), []).append(row)
    series = []
    for n, calc_rows in by_calc.items():
        numbers = np.array([[float(x) for x in r[2:]] for r in calc_rows], dtype=float)
        numbers = numbers.reshape(-1, 4 + 3 * _COMPONENTS)
        k = 4 + _COMPONENTS
        series.append(Series(
            calculation=n, time=numbers[:, 0], cube=numbers[:, 1], receiver=numbers[:, 2],
            top_temperature=numbers[:, 3], cube_percent=numbers[:, 4:k],
            receiver_percent=numbers[:, k:k + _COMPONENTS],
            vapour_percent=numbers[:, k + _COMPONENTS:],
            is_final=np.array([r[1] == "final" for r in calc_rows], dtype=bool)))
    return series


@dataclass
class Result:
    """A finished run: the series per calculation (in the task's order), the final states
    read from the output concentration files, the console text and the exit status."""

    series: list[Series]
    final_states: list[State]
    console: str = ""
    stderr: str = ""
    status: int = 0
    folder: Path | None = None  #: where the run took place, when it is kept
    task: object = None         #: the Task that was run

    @property
    def warnings(self) -> list[str]:
        """The program's warnings on standard error (``warning: ...`` lines)."""
        return [line for line in self.stderr.splitlines() if line.startswith("warning:")]

    def __getitem__(self, calculation: int) -> Series:
        """The series of calculation ``calculation`` (numbered from 1, as the program does)."""
        for s in self.series:
            if s.calculation == calculation:
                return s
        raise KeyError(f"no calculation {calculation} in this result")

    @property
    def final(self) -> State:
        """The last calculation's final state."""
        return self.final_states[-1]

    def to_pandas(self):
        """The run's table as a ``pandas.DataFrame`` (pandas must be installed); the column
        ``cut`` holds each calculation's name ("" when it has none or the task is unknown)."""
        try:
            import pandas as pd
        except ImportError as e:  # pandas is optional
            raise ImportError("Result.to_pandas() needs pandas (Debian: python3-pandas)") from e
        records = []
        for s in self.series:
            for k in range(len(s)):
                row = [s.calculation, "final" if s.is_final[k] else "interval", s.time[k],
                       s.cube[k], s.receiver[k], s.top_temperature[k], *s.cube_percent[k],
                       *s.receiver_percent[k], *s.vapour_percent[k]]
                records.append(row)
        frame = pd.DataFrame.from_records(records, columns=TABLE_COLUMNS)
        names = {n: c.name for n, c in enumerate(getattr(self.task, "calculations", []), 1)}
        frame.insert(1, "cut", [names.get(n, "") for n in frame["calculation"]])
        return frame

    @classmethod
    def from_folder(cls, folder, table=None) -> "Result":
        """The result of a run made in ``folder`` with ``--csv`` (its table ``table``, by
        default the one ``run`` writes, else the only ``*.csv`` there) and, when the folder
        holds the task file, the final states its calculations saved."""
        from .task import read_task, TASK_FILE_NAME
        folder = Path(folder)
        if not folder.is_dir():
            raise FileNotFoundError(f"{folder}: no such folder")
        if table is None:
            table = folder / TABLE_FILE_NAME
            if not table.exists():
                tables = sorted(folder.glob("*.csv"))
                if len(tables) != 1:
                    raise FileNotFoundError(f"{folder}: no table of a run made with --csv "
                                            f"({TABLE_FILE_NAME} or a single *.csv)")
                table = tables[0]
        series = read_table(table)
        states, task = [], None
        if (folder / TASK_FILE_NAME).exists():
            task = read_task(folder / TASK_FILE_NAME)
            states = final_states_of(task, folder, series)
        return cls(series=series, final_states=states, folder=folder, task=task)


def final_states_of(task, folder: Path, series: list[Series], since: int | None = None) -> list:
    """The final states the calculations of ``task`` saved in ``folder``, one per
    calculation: None where this run's table has no final row of it (the run ended before,
    and a file of that name is an earlier run's), where a later calculation replaced the
    file, or where the file is older than ``since`` (ns, the run's start).

    Two names are one file when they resolve to one (``cut.txt``, ``./cut.txt``)."""
    folder = Path(folder)
    finished = {s.calculation for s in series if s.is_final.any()}
    paths = [(folder / c.conc_out).resolve() for c in task.calculations]
    last = max(finished, default=0)
    states = []
    for n, c in enumerate(task.calculations, start=1):
        path = paths[n - 1]
        replaced = path in paths[n:last]
        if n not in finished or replaced or not path.is_file() \
                or (since is not None and path.stat().st_mtime_ns < since):
            states.append(None)
        else:
            states.append(read_state(path, task.model_stages))
    return states
