#!/usr/bin/env python3
"""The speed-up of --threads against the number of stages of the column.

    /usr/bin/python3 bench/team_curve.py --cpus 10-13 --rounds 5 [--program build/batchrect]
    /usr/bin/python3 bench/team_curve.py --cpus 10-13 --rounds 5 --micro build-bench/bench/bench_micro

Whole runs (the default): a column of S stages (S - 1 trays of 12 g, the charge of the
guide's example, 200 min in 20 intervals, one calculation) run by the program with each
number of threads, pinned with taskset; the least wall time of the rounds, each round
running every column and thread count once. The program gives a column fewer threads than
asked when it is short (one for every so many stages), so a short column's figure on many
threads is its figure on the threads it was given.

With --micro: the Merson step of the micro-benchmarks over a team of exactly N threads
(BM_D02YAF_team/S/N, no lower bound on the stages per thread), the least of the rounds.

Prints for each S the time on each number of threads and the speed-up against one.
"""
import argparse
import os
import re
import subprocess
import tempfile
import time

CHARGE = "5000.0\n2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n"
COMPONENTS = "".join(f"1.0 {i}0\n" for i in range(1, 11))


def task_text(stages):
    return (f"{stages - 1} 12.0 1 0 T\n200.0 20 T\n50.0 45.0 F\nconc1.txt cut1.txt rep.txt cut1.bmp\n"
            + COMPONENTS)


def whole_run(program, cpus, threads, folder):
    start = time.monotonic()
    proc = subprocess.Popen(["taskset", "-c", cpus, program, "--threads", str(threads), "task06.txt"],
                            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(proc.pid, 0)
    if status != 0:
        raise SystemExit(f"{program} ended with status {status}")
    return time.monotonic() - start


def whole_runs(a):
    best = {}
    with tempfile.TemporaryDirectory() as scratch:
        folders = {}
        for s in a.stages:
            folders[s] = os.path.join(scratch, str(s))
            os.mkdir(folders[s])
            with open(os.path.join(folders[s], "task06.txt"), "w") as f:
                f.write(task_text(s))
            with open(os.path.join(folders[s], "conc1.txt"), "w") as f:
                f.write(CHARGE)
        for k in range(a.rounds + 1):  # the first round warms up
            for s in a.stages:
                for n in a.threads:
                    t = whole_run(os.path.abspath(a.program), a.cpus, n, folders[s])
                    if k > 0:
                        best[(s, n)] = min(best.get((s, n), t), t)
    return best, "s"


def micro(a):
    wanted = "|".join(f"{s}/{n}" for s in a.stages for n in a.threads)
    line = re.compile(r"^BM_D02YAF_team/(\d+)/(\d+)/real_time\s+([\d.]+) ns")
    best = {}
    for _ in range(a.rounds):
        out = subprocess.run(["taskset", "-c", a.cpus, a.micro, f"--benchmark_filter=BM_D02YAF_team/({wanted})/",
                              "--benchmark_min_time=0.2"], capture_output=True, text=True, check=True).stdout
        for m in map(line.match, out.splitlines()):
            if m:
                key, t = (int(m.group(1)), int(m.group(2))), float(m.group(3)) / 1000.0
                best[key] = min(best.get(key, t), t)
    return best, "us"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cpus", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--stages", type=lambda v: [int(x) for x in v.split(",")], default=[12, 16, 24, 32, 48, 64, 100])
    ap.add_argument("--threads", type=lambda v: [int(x) for x in v.split(",")], default=[1, 2, 4])
    ap.add_argument("--program", default="build/batchrect")
    ap.add_argument("--micro", help="bench_micro: time its Merson step over a team instead of whole runs")
    a = ap.parse_args()
    best, unit = micro(a) if a.micro else whole_runs(a)
    head = "stages" + "".join(f"{n:>10} thr" for n in a.threads) + "".join(
        f"{'x' + str(n):>9}" for n in a.threads if n != a.threads[0])
    print(f"least of {a.rounds} rounds, {unit}; speed-up against {a.threads[0]} thread(s)")
    print(head)
    missing = [k for k in ((s, n) for s in a.stages for n in a.threads) if k not in best]
    if missing:
        raise SystemExit(f"no time for (stages, threads) {missing}: bench_micro registers BM_D02YAF_team "
                         "for 12, 16, 24, 32, 48, 64 and 100 stages on 1 to 4 threads")
    for s in a.stages:
        row = f"{s:>6}" + "".join(f"{best[(s, n)]:>14.3f}" for n in a.threads)
        row += "".join(f"{best[(s, a.threads[0])] / best[(s, n)]:>9.2f}" for n in a.threads if n != a.threads[0])
        print(row)


if __name__ == "__main__":
    main()
