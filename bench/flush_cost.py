#!/usr/bin/python3
"""What writing every interval's records through to their files costs a whole run.

Builds the program twice from the tree this script is in (HEAD as committed): as it is, and
once more with the flush after each interval's records (IntervalFlush) taken out of
src/run/time_loop.cpp. Then runs both in turn on each task and prints, per task, the median
CPU time (user + system, from wait4) and wall time of each, and the ratios. The console goes
to a file, where its flushes are real writes (on a terminal it is written line by line anyway).
The least CPU time of the runs is printed too: on a busy host it is the steadier figure.

    /usr/bin/python3 bench/flush_cost.py [--runs N]      (default 31 runs of each per task)
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

COMPONENTS = "".join(f"1.0 {10 * i}\n" for i in range(1, 11))
CHARGE = "5000.0\n2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n"

# name, header, times (final time, intervals, fresh start), flows
TASKS = [
    ("example", "5 12.0 1 0 T", "600.0 60 T", "50.0 45.0 F"),
    ("tall-column", "99 12.0 1 0 T", "100.0 100 T", "50.0 45.0 F"),
    ("short-intervals", "5 12.0 1 0 T", "50.0 2500 T", "50.0 45.0 F"),
]

FLUSHES = re.compile(r"^    flush\.at_interval_end\(run\);\n", re.M)


def build(work, variant, drop_flushes):
    src = os.path.join(work, variant)
    os.makedirs(src)
    archive = subprocess.run(["git", "-C", TOP, "archive", "HEAD"], check=True, capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", src], input=archive, check=True)
    if drop_flushes:
        path = os.path.join(src, "src", "run", "time_loop.cpp")
        with open(path) as f:
            text, n = FLUSHES.subn("", f.read())
        if n != 1:
            sys.exit(f"flush_cost.py: expected the time loop's flush after each interval, found {n}")
        with open(path, "w") as f:
            f.write(text)
    subprocess.run(["cmake", "-S", src, "-B", os.path.join(src, "build"), "-DCMAKE_BUILD_TYPE=Release",
                    "-DBATCHRECT_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", os.path.join(src, "build"), "-j4", "--target", "batchrect"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(src, "build", "batchrect")


def run_once(program, folder):
    """CPU seconds and wall seconds of one run in the folder."""
    report = os.path.join(folder, "rep.txt")
    if os.path.exists(report):
        os.remove(report)
    with open(os.path.join(folder, "console.txt"), "wb") as console:
        start = time.perf_counter()
        child = subprocess.Popen([program], cwd=folder, stdout=console)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"flush_cost.py: {program} ended with status {child.returncode} in {folder}")
    return usage.ru_utime + usage.ru_stime, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=31)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="batchrect-flush-cost-") as work:
        programs = {"flushed": build(work, "flushed", False), "buffered": build(work, "buffered", True)}
        print(f"{'task':16} {'intervals':>9} {'cpu flushed':>12} {'cpu buffered':>13} {'cpu ratio':>9}"
              f" {'least cpu ratio':>15} {'wall flushed':>13} {'wall buffered':>14} {'wall ratio':>10}")
        for name, header, times, flows in TASKS:
            folders = {}
            for variant in programs:
                folder = os.path.join(work, f"run-{name}-{variant}")
                os.makedirs(folder)
                with open(os.path.join(folder, "task06.txt"), "w") as f:
                    f.write(f"{header}\n{times}\n{flows}\nconc1.txt conc2.txt rep.txt chart.bmp\n{COMPONENTS}")
                with open(os.path.join(folder, "conc1.txt"), "w") as f:
                    f.write(CHARGE)
                folders[variant] = folder
            cpu = {v: [] for v in programs}
            wall = {v: [] for v in programs}
            for _ in range(args.runs):
                for variant, program in programs.items():
                    c, w = run_once(program, folders[variant])
                    cpu[variant].append(c)
                    wall[variant].append(w)
            reports = [open(os.path.join(folders[v], "rep.txt"), "rb").read() for v in programs]
            if reports[0] != reports[1]:
                sys.exit(f"flush_cost.py: the two programs wrote different reports for {name}")
            c = {v: statistics.median(cpu[v]) * 1e3 for v in programs}
            least = min(cpu["flushed"]) / min(cpu["buffered"])
            w = {v: statistics.median(wall[v]) * 1e3 for v in programs}
            print(f"{name:16} {times.split()[1]:>9} {c['flushed']:10.1f}ms {c['buffered']:11.1f}ms"
                  f" {c['flushed'] / c['buffered']:9.4f} {least:15.4f} {w['flushed']:11.1f}ms {w['buffered']:12.1f}ms"
                  f" {w['flushed'] / w['buffered']:10.4f}")


if __name__ == "__main__":
    main()
