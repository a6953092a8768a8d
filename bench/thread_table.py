#!/usr/bin/env python3
"""Wall time, ratio to the floor and peak memory of whole runs, for builds side by side.

Runs `bench_run TASK --threads N` of every build given, round after round and build after
build (so that the host's drift falls on all of them alike), each pinned with taskset to the
first N processors of --cpus, with the power of ten timed on the same processors just
before and after each run (bench_run --pow-around), and prints a Markdown table of the least wall time over the
rounds, the ratio to the floor of that run and its peak resident memory.

    /usr/bin/python3 bench/thread_table.py --cpus 1-8 --rounds 2 \\
        --build before=OLD/build-bench/bench/bench_run --build after=build-bench/bench/bench_run
"""

import argparse
import re
import subprocess
import sys

FIGURES = {
    "wall": re.compile(r"least ([0-9.]+) s\)"),
    "ratio": re.compile(r"ratio to the floor +([0-9.]+)"),
    "rss": re.compile(r"peak resident memory +([0-9.]+) MiB"),
    "stages": re.compile(r"task \w+: (\d+) stages"),
}


def cpu_list(text):
    cpus = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.extend(range(int(first), int(last or first) + 1))
    return cpus


def bench(exe, task, threads, cpus, reps):
    pinned = ",".join(str(c) for c in cpus[:threads])
    command = ["taskset", "-c", pinned, exe, task, "--threads", str(threads), "--pow-around"]
    if reps:
        command += ["--reps", str(reps)]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return {name: float(rx.search(out).group(1)) for name, rx in FIGURES.items()}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", action="append", required=True, metavar="NAME=PATH",
                    help="a bench_run and its name in the table (give one for each build)")
    ap.add_argument("--tasks", nargs="+", default=["example", "large"])
    ap.add_argument("--threads", nargs="+", type=int, default=[1, 2, 4, 8])
    ap.add_argument("--cpus", default="1-8", help="processors to pin to (default 1-8)")
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--reps", type=int, default=0, help="runs per bench_run (its default: 0)")
    args = ap.parse_args()
    builds = [b.split("=", 1) for b in args.build]
    cpus = cpu_list(args.cpus)
    if max(args.threads) > len(cpus):
        sys.exit(f"--cpus has {len(cpus)} processors; {max(args.threads)} are needed")

    best = {}
    for r in range(args.rounds):
        for task in args.tasks:
            for threads in args.threads:
                for name, exe in builds:
                    f = bench(exe, task, threads, cpus, args.reps)
                    key = (task, threads, name)
                    if key not in best or f["wall"] < best[key]["wall"]:
                        best[key] = f
                    print(f"round {r + 1}: {task} --threads {threads} {name}: {f['wall']:.3f} s",
                          file=sys.stderr)

    print("| task | stages | --threads | build | wall (least) | ratio to the floor | peak RSS |")
    print("|---|---|---|---|---|---|---|")
    for task in args.tasks:
        for threads in args.threads:
            for name, _ in builds:
                f = best[(task, threads, name)]
                print(f"| {task} | {f['stages']:.0f} | {threads} | {name} | {f['wall']:.3f} s "
                      f"| {f['ratio']:.3f} | {f['rss']:.2f} MiB |")


if __name__ == "__main__":
    main()
