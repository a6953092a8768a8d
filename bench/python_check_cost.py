#!/usr/bin/python3
"""What the program's check before every run costs a run from Python.

``batchrect.run`` asks the program's check (``--check --format=json``) about the task
before it runs it. This times that check alone, in a folder the task is written to, and
whole runs of the same task through ``batchrect.run``, both in one process one after the
other, and prints the medians and the check's share of a run.

    PYTHONPATH=python /usr/bin/python3 bench/python_check_cost.py [--runs N] [TASK_FOLDER]

(default 41 of each, examples/default; the program as ``batchrect.find_program`` finds it)
"""
import argparse
from pathlib import Path
import statistics
import tempfile
import time

import batchrect
from batchrect.program_check import program_check
from batchrect.result import TABLE_FILE_NAME
from batchrect.runner import _Prepared
from batchrect.task import TASK_FILE_NAME

TOP = Path(__file__).resolve().parent.parent


def median_seconds(action, runs: int) -> float:
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=41)
    parser.add_argument("task", nargs="?", default=str(TOP / "examples" / "default"))
    args = parser.parse_args()
    exe = batchrect.find_program()
    task = batchrect.read_task(args.task)
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        _Prepared(task).write(folder)
        check = median_seconds(lambda: program_check(exe, folder, TASK_FILE_NAME,
                                                     ["--csv", TABLE_FILE_NAME]), args.runs)
    run = median_seconds(lambda: batchrect.run(task, program=exe), args.runs)
    print(f"{args.task}: check {check * 1e3:.1f} ms, whole run {run * 1e3:.1f} ms "
          f"(median of {args.runs}); the check is {check / run:.1%} of a run")


if __name__ == "__main__":
    main()
