"""An optimisation described in a TOML file, for ``python3 -m batchrect optimise FILE.toml``.

::

    output = "optimum"              # folder for the best plan's task file (beside this file)

    [column]
    stages = 5                      # the cube and four trays
    hold_up = 12.0                  # g per tray
    vapour_flow = 50.0              # g/min
    interval = 10.0                 # min per record
    charge = "charge.txt"           # the charge file, beside this file

    [[cuts]]                        # in order; each collects in a receiver of its own
    name = "start-up"
    startup = true                  # total reflux until the top vapour is steady
    max_time = 120.0
    change = 0.05                   # percentage points per interval (default 0.01)

    [[cuts]]
    name = "heart"
    reflux_ratio = "heart_ratio"    # a number, or an expression of the variables
    until = "receiver_below(3, 75) | top_temperature_reaches(88)"
    max_time = 1200.0

    [variables]                     # name = [low, high]
    heart_ratio = [6.0, 24.0]

    [objective]
    maximise = "production_rate('heart')"     # or minimise = "..."

    constraints = ["purity('heart', 3) >= 75"]   # a top-level key, before the tables

    [search]
    method = "global"               # or "local"
    max_runs = 48                   # plans to make at most
    seed = 1
    jobs = 4                        # plans at a time (default every core)
    resolution = 0.1                # min
    integrator = "merson"           # the program's integrator, or "stiff"

Conditions, measures and expressions use the package's words (``batchrect.conditions``,
``batchrect.measures``) and the variables' names; nothing else is known in them.
"""

from __future__ import annotations

import math
from pathlib import Path
import tomllib

from . import conditions, measures
from .cuts import Cut
from .errors import TaskError
from .policies import startup
from .task import Calculation, Task

__all__ = ["read_plan_file", "FilePlan"]

_WORDS = {name: getattr(conditions, name) for name in conditions.__all__}
_WORDS.update({name: getattr(measures, name) for name in measures.__all__})
_WORDS["inf"] = math.inf


def _evaluate(where: str, text, values: dict):
    if not isinstance(text, str):
        return text
    try:
        return eval(text, {"__builtins__": {}}, {**_WORDS, **values})  # noqa: S307
    except Exception as e:  # a word the file gets wrong: say where
        raise TaskError(where, f"{text!r}: {e}") from None


class FilePlan:
    """The plan of an optimisation file as a function of its variables: what ``optimise``
    and ``sweep`` take as ``plan``. Picklable, so that a cluster's workers can make plans
    of it.

    Parameters
    ----------
    data : dict
        The file's tables, as ``tomllib`` reads them.
    folder : pathlib.Path
        The file's folder: the charge is read from there.

    Examples
    --------
    >>> template, cuts = read_plan_file("search.toml")["plan"](heart_ratio=12.0)
    """

    def __init__(self, data: dict, folder: Path):
        self.data, self.folder = data, folder

    def __call__(self, **values):
        """The template and the cuts for the variables' ``values``.

        Returns
        -------
        tuple of (Task, list of Cut)

        Raises
        ------
        TaskError
            A key of ``[column]`` missing, an expression the file gets wrong, an ``until``
            that is not a condition, or no ``[[cuts]]``.
        """
        column = self.data.get("column", {})
        try:
            interval = float(column.get("interval", 10.0))
            template = Task(stages=int(column["stages"]), hold_up=float(column["hold_up"]),
                            folder=self.folder, calculations=[Calculation(
                                final_time=interval * 60, intervals=60,
                                vapour_flow=float(column["vapour_flow"]), reflux_flow=0.0,
                                conc_in=str(column["charge"]), conc_out="cut1.txt",
                                report=str(column.get("report", "report.txt")))])
        except KeyError as e:
            raise TaskError(f"column.{e.args[0]}", "missing") from None
        cuts = []
        for k, c in enumerate(self.data.get("cuts", [])):
            where = f"cuts[{k}]"
            name = str(c.get("name", f"cut {k + 1}"))
            max_time = float(_evaluate(f"{where}.max_time", c.get("max_time", 600.0), values))
            if c.get("startup"):
                cuts.append(startup(max_time, float(c.get("change", 0.01)), name=name))
                continue
            ratio = _evaluate(f"{where}.reflux_ratio", c.get("reflux_ratio"), values)
            flow = _evaluate(f"{where}.reflux_flow", c.get("reflux_flow"), values)
            until = _evaluate(f"{where}.until", c.get("until"), values)
            if not isinstance(until, conditions.Condition):
                raise TaskError(f"{where}.until", f"{c.get('until')!r}: a condition")
            cuts.append(Cut(until, max_time=max_time, name=name,
                            reflux_ratio=None if ratio is None else float(ratio),
                            reflux_flow=None if flow is None else float(flow)))
        if not cuts:
            raise TaskError("cuts", "the file plans no cut ([[cuts]] tables)")
        return template, cuts


def read_plan_file(path) -> dict:
    """The optimisation a TOML file describes (the module's docstring shows one).

    Parameters
    ----------
    path : str or pathlib.Path
        The file.

    Returns
    -------
    dict
        ``plan`` (a ``FilePlan``), ``variables`` ({name: (low, high)}), ``objective``,
        ``constraints`` (a list), ``search`` (the ``[search]`` table's options) and
        ``output`` (the folder for the best plan, beside the file).

    Raises
    ------
    TaskError
        The file is not TOML, names neither or both of ``maximise`` and ``minimise``, has
        an expression the package's words cannot evaluate, or an unknown key in
        ``[search]``.
    OSError
        The file cannot be read.

    Examples
    --------
    >>> from batchrect.optimise import optimise
    >>> read = read_plan_file("search.toml")
    >>> found = optimise(read["plan"], read["variables"], read["objective"],
    ...                  read["constraints"], **read["search"])
    """
    from .optimise import maximise, minimise
    path = Path(path)
    with open(path, "rb") as f:
        try:
            data = tomllib.load(f)
        except tomllib.TOMLDecodeError as e:
            raise TaskError(str(path), str(e)) from None
    variables = {k: tuple(v) for k, v in data.get("variables", {}).items()}
    middle = {k: 0.5 * (lo + hi) for k, (lo, hi) in variables.items()}
    goal = data.get("objective", {})
    if ("maximise" in goal) == ("minimise" in goal):
        raise TaskError("objective", "say maximise = \"...\" or minimise = \"...\"")
    sense, text = ("maximise", goal["maximise"]) if "maximise" in goal else \
        ("minimise", goal["minimise"])
    measure = _evaluate(f"objective.{sense}", text, middle)
    objective = maximise(measure) if sense == "maximise" else minimise(measure)
    constraints = [_evaluate(f"constraints[{k}]", t, middle)
                   for k, t in enumerate(data.get("constraints", []))]
    search = data.get("search", {})
    unknown = set(search) - {"method", "max_runs", "seed", "jobs", "resolution", "popsize",
                          "integrator"}
    if unknown:
        raise TaskError("search", f"unknown keys: {', '.join(sorted(unknown))}")
    return {"plan": FilePlan(data, path.parent), "variables": variables,
            "objective": objective, "constraints": constraints, "search": search,
            "output": path.parent / str(data.get("output", "optimum"))}
