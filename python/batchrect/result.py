"""What a run gives back: its table as numpy arrays per calculation, its final states,
its console text and exit status.

Calculations and components are numbered from 1, as the program numbers them; numpy
arrays index from 0, so column ``i - 1`` of a percentage array is component ``i``.
``CalculationSeries.percent(which, i)`` and ``CalculationSeries.composition(which)``
take the component's own number.
"""

from __future__ import annotations

import csv
import warnings
from dataclasses import dataclass, field, fields
from pathlib import Path
from typing import TYPE_CHECKING, Any

import numpy as np

from ._display import html_table, number, span, text_of
from .concentration import State, read_state
from .profile import Profile, ProfileTable, read_profile
from .report import balance, cut_report
from .run_folder import MARK, PROFILE_FILE_NAME, TABLE_FILE_NAME
from .task import Task, read_task, TASK_FILE_NAME

if TYPE_CHECKING:
    import pandas

__all__ = ["CalculationSeries", "Result", "read_table", "TABLE_COLUMNS",
           "TABLE_COLUMNS_BEFORE", "TABLE_FILE_NAME", "RECEIVER_TRACE_G", "WHICH"]

COMPONENTS = 10
_PARTS = ("cube", "receiver", "distillate")
TABLE_COLUMNS = (["calculation", "kind", "time_min", "cube_g", "receiver_g",
                  "top_tray_temperature_c", "cube_temperature_c"]
                 + [f"{part}_mass_pct_{i}" for part in _PARTS for i in range(1, COMPONENTS + 1)])
#: The columns of the tables the previous version wrote (read as well; no cube temperature).
TABLE_COLUMNS_BEFORE = (["calculation", "kind", "time_min", "cube_g", "receiver_g",
                         "top_temperature_c"]
                        + [f"{part}_{i}" for part in ("cube", "receiver", "vapour")
                           for i in range(1, COMPONENTS + 1)])
#: The receiver starts with 1e-5 g of the charge's composition (the program's seed); its
#: composition is left out of plots and reports while it holds less than this (g).
RECEIVER_TRACE_G = 0.01
#: The compositions a series holds, by the name ``which`` chooses them with.
WHICH = {"receiver": "receiver liquid", "cube": "cube liquid",
         "vapour": "distillate (top-tray vapour)"}


@dataclass(repr=False)
class CalculationSeries:
    """One calculation's records: every interval record, then its final state (the last row).

    Attributes
    ----------
    calculation : int
        The calculation's number in the task, from 1.
    time : numpy.ndarray
        Process time of each record (min).
    cube, receiver : numpy.ndarray
        Liquid in the cube and in the receiver (g).
    top_temperature, cube_temperature : numpy.ndarray
        Boiling temperature of the top tray and of the cube (°C); the cube's is NaN in a
        table of the previous version, which did not hold it.
    cube_percent, receiver_percent, vapour_percent : numpy.ndarray
        Mass % of the cube's liquid, the receiver's liquid and the vapour leaving the top
        tray (the distillate), one row per record and one column per component: column
        ``i - 1`` is component ``i``.
    is_final : numpy.ndarray
        True on the final state's row.
    """

    calculation: int
    time: np.ndarray
    cube: np.ndarray
    receiver: np.ndarray
    top_temperature: np.ndarray
    cube_percent: np.ndarray
    receiver_percent: np.ndarray
    vapour_percent: np.ndarray
    is_final: np.ndarray
    cube_temperature: np.ndarray = field(default_factory=lambda: np.zeros(0))

    def __post_init__(self) -> None:
        if len(self.cube_temperature) != len(self.time):
            self.cube_temperature = np.full(len(self.time), np.nan)

    def __len__(self) -> int:
        return len(self.time)

    def percent(self, which: str, component: int | None = None) -> np.ndarray:
        """The mass percentages of one composition.

        Parameters
        ----------
        which : {"receiver", "cube", "vapour"}
            The receiver's liquid, the cube's liquid or the vapour leaving the top tray.
        component : int, optional
            A component's number, 1 ... 10: its column alone. By default all ten columns.

        Returns
        -------
        numpy.ndarray
            One row per record (mass %): ten columns, or one value per record for a
            component.

        Raises
        ------
        ValueError
            For another ``which`` or a component number outside 1 ... 10.
        """
        try:
            a = {"receiver": self.receiver_percent, "cube": self.cube_percent,
                 "vapour": self.vapour_percent}[which]
        except KeyError:
            raise ValueError(f"which={which!r}: choose 'receiver', 'cube' or 'vapour'") from None
        if component is None:
            return a
        return a[:, _component_index(component)]

    def receiver_holds_liquid(self) -> np.ndarray:
        """Per record, whether the receiver holds ``RECEIVER_TRACE_G`` g or more: its
        composition before that is the seed's, the charge's, and tells nothing."""
        return self.receiver >= RECEIVER_TRACE_G

    def composition(self, which: str = "receiver") -> "pandas.DataFrame":
        """One composition as a ``pandas.DataFrame`` labelled as the program numbers things.

        Parameters
        ----------
        which : {"receiver", "cube", "vapour"}
            As for ``percent``.

        Returns
        -------
        pandas.DataFrame
            Index ``time_min`` (min), columns the component numbers 1 ... 10 (mass %):
            ``s.composition("receiver")[3]`` is component 3 in the receiver.
        """
        pd = _pandas()
        frame = pd.DataFrame(self.percent(which), columns=pd.Index(range(1, COMPONENTS + 1),
                                                                   name="component"))
        frame.index = pd.Index(self.time, name="time_min")
        return frame

    def to_pandas(self) -> "pandas.DataFrame":
        """This calculation's rows of the table as a ``pandas.DataFrame`` (its columns)."""
        return _frame([self])

    @property
    def intervals(self) -> "CalculationSeries":
        """The interval records alone, without the final state."""
        keep = ~self.is_final
        values = {f.name: getattr(self, f.name) for f in fields(self)}
        for name, a in values.items():
            if name != "calculation":
                values[name] = a[keep]
        return CalculationSeries(**values)

    @property
    def final_row(self) -> dict[str, Any] | None:
        """The final state's row as a dict of the table's columns (None when it is missing).

        Its amounts are unrounded; the output concentration file (``Result.final_states``)
        holds them rounded to single precision.
        """
        rows = np.flatnonzero(self.is_final)
        if len(rows) == 0:
            return None
        return _row(self, int(rows[-1]))

    # -- display ---------------------------------------------------------------------------

    def _summary(self) -> tuple[str, list[str], list[list[str]], list[str]]:
        n = len(self)
        finals = int(self.is_final.sum())
        title = (f"CalculationSeries: calculation {self.calculation}, {n} records "
                 f"({n - finals} intervals{' + final state' if finals else ''})")
        if n == 0:
            return title, ["quantity", "first", "last"], [], []
        rows = [["time (min)", number(self.time[0]), number(self.time[-1])],
                ["cube (g)", number(self.cube[0]), number(self.cube[-1])],
                ["receiver (g)", number(self.receiver[0], 5), number(self.receiver[-1], 5)],
                ["top tray (°C)", number(self.top_temperature[0]),
                 number(self.top_temperature[-1])],
                ["cube boiling (°C)", number(self.cube_temperature[0]),
                 number(self.cube_temperature[-1])]]
        held = self.receiver_holds_liquid()
        last = self.receiver_percent[-1]
        main: list[int] = [int(i) for i in np.argsort(last)[::-1][:3]] if held[-1] else []
        for i in main:
            first = self.receiver_percent[np.argmax(held), i] if held.any() else np.nan
            rows.append([f"receiver component {i + 1} (%)", number(first), number(last[i])])
        notes = [] if held.all() else [
            f"receiver composition left out while it holds under {RECEIVER_TRACE_G:g} g"]
        return title, ["quantity", "first", "last"], rows, notes

    def __repr__(self) -> str:
        return text_of(self._summary())

    def _repr_html_(self) -> str:
        return html_table(*self._summary())


def __getattr__(name: str) -> Any:
    # ``Series``, the name of ``CalculationSeries`` before it met ``pandas.Series`` in every
    # notebook, is kept for one version, with a warning.
    if name == "Series":
        warnings.warn("batchrect.Series is now batchrect.CalculationSeries; the old name goes "
                      "in the next version", DeprecationWarning, stacklevel=2)
        return CalculationSeries
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def _component_index(component: int) -> int:
    if isinstance(component, bool) or not isinstance(component, (int, np.integer)) \
            or not 1 <= component <= COMPONENTS:
        raise ValueError(f"component {component!r}: a component number 1 ... {COMPONENTS}")
    return int(component) - 1


def _pandas():
    try:
        import pandas as pd
    except ImportError as e:  # pandas is optional
        raise ImportError("this needs pandas (Debian: python3-pandas)") from e
    return pd


def _row(s: CalculationSeries, k: int) -> dict[str, Any]:
    row: dict[str, Any] = {"calculation": s.calculation,
                           "kind": "final" if s.is_final[k] else "interval",
                           "time_min": s.time[k], "cube_g": s.cube[k], "receiver_g": s.receiver[k],
                           "top_tray_temperature_c": s.top_temperature[k],
                           "cube_temperature_c": s.cube_temperature[k]}
    for part, a in zip(_PARTS, (s.cube_percent, s.receiver_percent, s.vapour_percent)):
        for i in range(COMPONENTS):
            row[f"{part}_mass_pct_{i + 1}"] = a[k, i]
    return row


def _frame(series: list[CalculationSeries]) -> "pandas.DataFrame":
    """The table's rows of these series, with the dtypes ``pandas.read_csv`` gives the file."""
    pd = _pandas()
    columns: dict[str, Any] = {
        "calculation": np.concatenate([np.full(len(s), s.calculation, dtype=np.int64)
                                       for s in series]) if series else np.zeros(0, np.int64),
        "kind": np.concatenate([np.where(s.is_final, "final", "interval").astype(object)
                                for s in series]) if series else np.zeros(0, object)}
    scalars = [("time_min", "time"), ("cube_g", "cube"), ("receiver_g", "receiver"),
               ("top_tray_temperature_c", "top_temperature"),
               ("cube_temperature_c", "cube_temperature")]
    for column, name in scalars:
        columns[column] = np.concatenate([getattr(s, name) for s in series]) if series \
            else np.zeros(0)
    for part, name in zip(_PARTS, ("cube_percent", "receiver_percent", "vapour_percent")):
        block = np.concatenate([getattr(s, name) for s in series]) if series \
            else np.zeros((0, COMPONENTS))
        for i in range(COMPONENTS):
            columns[f"{part}_mass_pct_{i + 1}"] = block[:, i]
    return pd.DataFrame(columns)


def read_table(path: str | Path) -> list[CalculationSeries]:
    """Reads the table a run wrote with ``--csv``.

    Parameters
    ----------
    path : str or pathlib.Path
        The table; one of the previous version (other column names, no cube temperature)
        reads as well, its cube temperatures NaN.

    Returns
    -------
    list of CalculationSeries
        One per calculation, in the table's order.

    Raises
    ------
    ValueError
        When the file is not a batchrect table or a row lacks cells.
    """
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    if rows and rows[0] == TABLE_COLUMNS:
        before = False
    elif rows and rows[0] == TABLE_COLUMNS_BEFORE:
        before = True
    else:
        raise ValueError(f"{path}: not a batchrect table (its header differs)")
    width = len(rows[0])
    by_calc: dict[int, list[list[str]]] = {}
    for row in rows[1:]:
        if len(row) != width:
            raise ValueError(f"{path}: a row of {len(row)} cells, not {width}")
        by_calc.setdefault(int(row[0]), []).append(row)
    series = []
    for n, calc_rows in by_calc.items():
        numbers = np.array([[float(x) for x in r[2:]] for r in calc_rows], dtype=float)
        numbers = numbers.reshape(-1, width - 2)
        if before:  # no cube temperature: the percentages start one column earlier
            numbers = np.insert(numbers, 4, np.nan, axis=1)
        k = 5 + COMPONENTS
        series.append(CalculationSeries(
            calculation=n, time=numbers[:, 0], cube=numbers[:, 1], receiver=numbers[:, 2],
            top_temperature=numbers[:, 3], cube_temperature=numbers[:, 4],
            cube_percent=numbers[:, 5:k], receiver_percent=numbers[:, k:k + COMPONENTS],
            vapour_percent=numbers[:, k + COMPONENTS:],
            is_final=np.array([r[1] == "final" for r in calc_rows], dtype=bool)))
    return series


@dataclass(repr=False)
class Result:
    """A finished run.

    Attributes
    ----------
    series : list of CalculationSeries
        The table's records per calculation, in the task's order (``result[n]`` for
        calculation ``n``, from 1).
    final_states : list of State or None
        The final state each calculation saved, read from its output concentration file:
        amounts rounded to single precision, percentages to 8 digits, temperatures to
        0.01 °C, as the file holds them (``series[k].final_row`` holds the same state
        unrounded). None where a later calculation replaced the file.
    console, stderr : str
        The program's standard output and standard error.
    status : int
        Its exit status.
    folder : pathlib.Path or None
        Where the run took place, when it is kept.
    task : Task or None
        The task that was run.
    profiles : ProfileTable or None
        Every stage's temperature and compositions at every record, when the run was
        made with ``profile=True``.
    """

    series: list[CalculationSeries]
    final_states: list[State | None]
    console: str = ""
    stderr: str = ""
    status: int = 0
    folder: Path | None = None
    task: "Task | None" = None
    profiles: "ProfileTable | None" = None

    @property
    def warnings(self) -> list[str]:
        """The program's warnings on standard error (``warning: ...`` lines)."""
        return [line for line in self.stderr.splitlines() if line.startswith("warning:")]

    def __getitem__(self, calculation: int) -> CalculationSeries:
        """The series of calculation ``calculation`` (numbered from 1, as the program does).

        Raises
        ------
        KeyError
            When the run holds no such calculation.
        """
        for s in self.series:
            if s.calculation == calculation:
                return s
        raise KeyError(f"no calculation {calculation} in this result")

    def __len__(self) -> int:
        return len(self.series)

    @property
    def final(self) -> State:
        """The last calculation's final state as its output file holds it (rounded).

        Raises
        ------
        ValueError
            When that state is not there to read (a later calculation replaced it).
        """
        if not self.final_states or self.final_states[-1] is None:
            raise ValueError("the last calculation's final state is not in this result")
        return self.final_states[-1]

    @property
    def final_row(self) -> dict[str, Any] | None:
        """The last calculation's final state as the table holds it (unrounded)."""
        return self.series[-1].final_row if self.series else None

    def to_pandas(self) -> "pandas.DataFrame":
        """The run's table as a ``pandas.DataFrame`` (pandas must be installed): the columns
        and dtypes ``pandas.read_csv`` gives the table file, and after ``calculation`` the
        column ``cut``, each calculation's name ("" when it has none or the task is unknown)."""
        frame = _frame(self.series)
        names = {n: getattr(c, "name", "") for n, c in
                 enumerate(getattr(self.task, "calculations", []), 1)}
        frame.insert(1, "cut", [names.get(n, "") for n in frame["calculation"]])
        return frame

    def profile(self, time: float, calculation: int | None = None) -> "Profile":
        """The column's profile at the record nearest to ``time`` (min).

        Parameters
        ----------
        time : float
            Process time (min).
        calculation : int, optional
            Look only at this calculation's records (from 1); a time at which one
            calculation ends and the next begins is otherwise the earlier one's final state.

        Returns
        -------
        Profile
            Every stage's boiling temperature and liquid and vapour compositions.

        Raises
        ------
        ValueError
            When the run was made without ``profile=True`` (no profile table).
        """
        if self.profiles is None:
            raise ValueError("this run has no profile table: run it with profile=True "
                             "(the program's --profile FILE)")
        return self.profiles.at(time, calculation)

    def cuts(self) -> "pandas.DataFrame":
        """The cut report: one row per receiver's worth (name, times, amount in g and l,
        composition, recovery of each component, mean reflux ratio, head temperatures, cube
        left) and a last row for the residue in the cube and on the trays; a
        ``pandas.DataFrame`` (``batchrect.report.cut_report``)."""
        return cut_report(self)

    def balance(self) -> "pandas.DataFrame":
        """The batch's material balance per component: charge against cuts, residue and
        trays, with the relative closure error (``batchrect.report.balance``)."""
        return balance(self)

    @classmethod
    def from_folder(cls, folder: str | Path, table: str | Path | None = None) -> "Result":
        """The result of a run made in ``folder`` with ``--csv``.

        Parameters
        ----------
        folder : str or pathlib.Path
            The run's folder.
        table : str or pathlib.Path, optional
            Its table; by default the one ``run`` writes, else the folder's only ``*.csv``
            that is not a profile table.

        Returns
        -------
        Result
            The series, the profile table when the folder holds the one ``run`` writes,
            and, when the folder holds the task file, its final states.

        Raises
        ------
        FileNotFoundError
            When there is no such folder or no table in it.
        """
        folder = Path(folder)
        if not folder.is_dir():
            raise FileNotFoundError(f"{folder}: no such folder")
        if table is None:
            table = folder / TABLE_FILE_NAME
            if not table.exists():
                tables = [t for t in sorted(folder.glob("*.csv")) if t.name != PROFILE_FILE_NAME]
                if len(tables) != 1:
                    raise FileNotFoundError(f"{folder}: no table of a run made with --csv "
                                            f"({TABLE_FILE_NAME} or a single *.csv)")
                table = tables[0]
        series = read_table(table)
        states: list[State | None] = []
        task = None
        if (folder / TASK_FILE_NAME).exists():
            task = read_task(folder / TASK_FILE_NAME)
            # In a run folder of the package's, its mark was made as the run began.
            mark = folder / MARK
            since = mark.stat().st_mtime_ns if mark.is_file() else None
            states = final_states_of(task, folder, series, since)
        profiles = read_profile(folder / PROFILE_FILE_NAME) \
            if (folder / PROFILE_FILE_NAME).exists() else None
        return cls(series=series, final_states=states, folder=folder, task=task,
                   profiles=profiles)

    # -- display ---------------------------------------------------------------------------

    def _summary(self) -> tuple[str, list[str], list[list[str]], list[str]]:
        n = len(self.series)
        title = (f"Result: {n} calculation{'' if n == 1 else 's'}, exit status {self.status}"
                 + (f", {len(self.warnings)} warning(s)" if self.warnings else ""))
        head = ["calc", "time (min)", "cube (g)", "receiver (g)", "top tray (°C)",
                "receiver at end (mass %)"]
        rows = []
        for s in self.series:
            if len(s) == 0:
                continue
            rows.append([str(s.calculation), span(s.time[0], s.time[-1]),
                         span(s.cube[0], s.cube[-1], 1), span(s.receiver[0], s.receiver[-1], 1),
                         span(s.top_temperature[0], s.top_temperature[-1]),
                         _main_components(s)])
        notes = [f"folder {self.folder}"] if self.folder is not None else []
        if self.profiles is not None:
            notes.append("with the column's profiles (result.profile(time))")
        return title, head, rows, notes

    def __repr__(self) -> str:
        return text_of(self._summary())

    def _repr_html_(self) -> str:
        return html_table(*self._summary())


def _main_components(s: CalculationSeries, count: int = 3) -> str:
    """The receiver's main components at the series' end: ``3: 65.27, 2: 5.00, ...``."""
    if not s.receiver_holds_liquid()[-1]:
        return "–"
    last = s.receiver_percent[-1]
    return ", ".join(f"{i + 1}: {last[i]:.2f}" for i in np.argsort(last)[::-1][:count])


def final_states_of(task: "Task", folder: Path, series: list[CalculationSeries],
                    since: int | None = None) -> list[State | None]:
    """The final states the calculations of ``task`` saved in ``folder``, one per
    calculation: None where this run's table has no final row of it (the run ended before,
    and a file of that name is an earlier run's), where a later calculation replaced the
    file, or where the file is older than ``since`` (ns, the run's start).

    Two names are one file when they resolve to one (``cut.txt``, ``./cut.txt``)."""
    folder = Path(folder)
    finished = {s.calculation for s in series if s.is_final.any()}
    paths = [(folder / c.conc_out).resolve() for c in task.calculations]
    last = max(finished, default=0)
    states: list[State | None] = []
    for n, c in enumerate(task.calculations, start=1):
        path = paths[n - 1]
        replaced = path in paths[n:last]
        if n not in finished or replaced or not path.is_file() \
                or (since is not None and path.stat().st_mtime_ns < since):
            states.append(None)
        else:
            states.append(read_state(path, task.model_stages))
    return states
