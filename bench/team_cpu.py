#!/usr/bin/env python3
"""Wall and processor time (user + system) of two builds of the program on one task, in turn.

    /usr/bin/python3 bench/team_cpu.py --cpus 0-3 --threads 4 --runs 7 NEW_PROGRAM OLD_PROGRAM TASK_DIR

Each round runs the first program, then the second, each pinned with taskset to the given
processors, in a scratch copy of TASK_DIR (task06.txt and its files). It prints the least
wall and processor time of each program and the median of the round-by-round ratios
(first / second), which the host's drift moves least.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def run(program, cpus, threads, folder):
    start = time.monotonic()
    proc = subprocess.Popen(["taskset", "-c", cpus, program, "--threads", str(threads), "task06.txt"],
                            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        raise SystemExit(f"{program} ended with status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cpus", required=True)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("first")
    ap.add_argument("second")
    ap.add_argument("task")
    a = ap.parse_args()
    a.first, a.second = os.path.abspath(a.first), os.path.abspath(a.second)
    times = {a.first: [], a.second: []}
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "task")
        shutil.copytree(a.task, folder)
        for k in range(a.runs + 1):  # the first round warms up
            for p in (a.first, a.second):
                t = run(p, a.cpus, a.threads, folder)
                if k > 0:
                    times[p].append(t)
    for p in (a.first, a.second):
        w, c = zip(*times[p])
        print(f"{p}: wall {min(w):.3f} s, cpu {min(c):.3f} s (least of {a.runs})")
    wr = [x[0] / y[0] for x, y in zip(times[a.first], times[a.second])]
    cr = [x[1] / y[1] for x, y in zip(times[a.first], times[a.second])]
    print(f"first/second, median of rounds: wall {statistics.median(wr):.3f}, cpu {statistics.median(cr):.3f}")


if __name__ == "__main__":
    main()
