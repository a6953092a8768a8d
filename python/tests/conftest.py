"""Shared fixtures: the program under test and the source tree's examples."""

import os
from pathlib import Path
import sys

import pytest

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "python"))
# Worker processes (a Dask cluster's, say) import the package from the source tree too.
os.environ["PYTHONPATH"] = os.pathsep.join(
    filter(None, [str(SOURCE / "python"), os.environ.get("PYTHONPATH")]))

import matplotlib  # noqa: E402

matplotlib.use("Agg")

EXAMPLES = sorted(p for p in (SOURCE / "examples").iterdir() if (p / "task06.txt").exists())


@pytest.fixture(scope="session")
def program():
    """The program: BATCHRECT_PROGRAM (CTest passes the one it built), else the build folder's."""
    exe = os.environ.get("BATCHRECT_PROGRAM") or str(SOURCE / "build" / "batchrect")
    if not Path(exe).exists():
        pytest.fail(f"no program at {exe}: build it or set BATCHRECT_PROGRAM")
    return exe


@pytest.fixture(scope="session")
def default_run(program, tmp_path_factory):
    """examples/default run once, in a folder that is kept for the session."""
    import batchrect
    folder = tmp_path_factory.mktemp("default")
    return batchrect.run(SOURCE / "examples" / "default", workdir=folder, program=program)


def long_task(calculations: int = 40):
    """The default column held at total reflux for many calculations of 600 min: seconds of
    work, written out interval by interval."""
    import batchrect
    task = batchrect.read_task(SOURCE / "examples" / "default")
    first = task.calculations[0].with_(reflux_flow=50.0)
    task.calculations = [first] + [first.with_(fresh_start=False, conc_in="conc2.txt")
                                   for _ in range(calculations - 1)]
    return task
