"""batchrect from Python: read and write task files, run the program, plot its results.

>>> import batchrect
>>> task = batchrect.read_task("examples/default")
>>> result = batchrect.run(task)
>>> fig = batchrect.plot(result, which="receiver")

The program itself is found as ``find_program`` describes (``BATCHRECT_PROGRAM``, the source
tree's ``build/batchrect``, an installed one, ``batchrect`` on PATH).
"""

__version__ = "1.0.0"

try:
    import numpy  # noqa: F401  (every part of the package works on numpy arrays)
except ImportError as _e:  # another interpreter than the distribution's, say
    import sys as _sys
    raise ImportError(
        f"batchrect needs numpy, which this Python ({_sys.executable}) does not have: run it "
        "with the distribution's Python 3 (Debian: /usr/bin/python3 with python3-numpy and "
        "python3-matplotlib), the one cmake reports") from _e

from .cuts import Cut, end_when, plan_cuts
from .concentration import Charge, State, read_charge, read_state
from .errors import (ConditionNotMet, Error, FolderError, FreeFormError, RunError,
                     RunTimeout, TaskError)
from .plotting import component_label, plot, plot_profile
from .profile import Profile, ProfileTable, read_profile
from .program_check import Problem
from .result import CalculationSeries, Result, read_table
from .runner import check, find_program, run
from .task import Calculation, ComponentChart, Task, read_task
# The function: the module itself stays importable as batchrect.study (sys.modules).
from .study import study

__all__ = ["__version__", "Calculation", "CalculationSeries", "Charge", "ComponentChart",
           "ConditionNotMet", "Cut", "Error", "FolderError", "FreeFormError", "Problem",
           "Profile", "ProfileTable", "Result", "RunError", "RunTimeout", "State", "Task",
           "TaskError", "check", "component_label", "end_when", "find_program", "plan_cuts",
           "plot", "plot_profile", "read_charge", "read_profile", "read_state", "read_table",
           "read_task", "run", "study"]


def __getattr__(name: str):
    # The series class's name before it was renamed, kept for one version (with a warning).
    if name == "Series":
        from . import result
        return result.__getattr__(name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
