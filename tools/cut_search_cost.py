"""What planning the three cuts of examples/planned-cuts costs: runs of the program, process
minutes simulated and wall time.

    PYTHONPATH=python /usr/bin/python3 tools/cut_search_cost.py [REPEATS]

Every run the search makes is counted on its way to the program; the process minutes are the
final times of every calculation of the tasks run. The wall time is the best of REPEATS
plans (default 3).
"""

from pathlib import Path
import runpy
import sys
import tempfile
import time

import importlib

import batchrect.cuts

SOURCE = Path(__file__).resolve().parents[1]


def main(argv) -> int:
    repeats = int(argv[1]) if len(argv) > 1 else 3
    make_plan = runpy.run_path(str(SOURCE / "examples" / "planned-cuts" / "plan.py"))["make_plan"]
    # The modules that run the program for a plan (the search has one of its own, when
    # the package has it).
    modules = [batchrect.cuts]
    try:
        modules.append(importlib.import_module("batchrect.search"))
    except ImportError:
        pass
    real_run = batchrect.cuts.run
    counted = {"runs": 0, "minutes": 0.0}

    def counting_run(task, *args, **kwargs):
        counted["runs"] += 1
        counted["minutes"] += sum(c.final_time for c in task.calculations)
        return real_run(task, *args, **kwargs)

    for module in modules:
        module.run = counting_run
    best = float("inf")
    for _ in range(repeats):
        counted.update(runs=0, minutes=0.0)
        with tempfile.TemporaryDirectory() as folder:
            start = time.perf_counter()
            plan = make_plan(Path(folder))
            best = min(best, time.perf_counter() - start)
    batch = plan.cuts[-1].end_time
    print(f"runs {counted['runs']}, process minutes simulated {counted['minutes']:.0f} "
          f"for a batch of {batch:.0f} min, wall time {best:.2f} s (best of {repeats})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
