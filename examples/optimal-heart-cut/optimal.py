"""The heart-cut design question answered by the optimiser: the heart reflux ratio that gives
the most heart (g per batch hour) at 75 % component 3 or more.

    PYTHONPATH=python /usr/bin/python3 examples/optimal-heart-cut/optimal.py [--jobs N | --dask N] [OUTDIR]

The plan is that of examples/heart-cut-design (start-up, heads, heart ending when its receiver
falls below 75 % component 3); the variable is the heart's reflux ratio within 6 ... 24. Prints
the optimum, its plans, program runs and wall time, writes OUTDIR/optimum/ (the task the
program alone reproduces) and OUTDIR/optimal-heart-cut.png (default: this folder).
"""

import argparse
import os
from pathlib import Path
import sys
import time

from batchrect.measures import production_rate, purity
from batchrect.optimise import maximise, optimise

HERE = Path(__file__).resolve().parent
# The plan of the design example, importable here and by a cluster's workers.
DESIGN = str(HERE.parent / "heart-cut-design")
sys.path.insert(0, DESIGN)
os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [DESIGN, os.environ.get("PYTHONPATH")]))
from design import plan as design_plan  # noqa: E402


def plan(heart_ratio):
    return design_plan(reflux_ratio=heart_ratio, heart_purity=75)


def search(jobs=None, executor=None, max_runs=32, seed=1):
    # The heart ends as its receiver falls below 75 %: its purity is 75 % less what the last
    # bisection step took off, so the bound allows for that step.
    return optimise(plan, {"heart_ratio": (6.0, 24.0)}, maximise(production_rate("heart")),
                    constraints=[purity("heart", 3) >= 74.99], jobs=jobs, executor=executor,
                    max_runs=max_runs, seed=seed, popsize=8)


def figure(found, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    h = found.history
    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4), layout="constrained")
    ok = h["feasible"]
    left.plot(h["heart_ratio"][ok], h["objective"][ok], "o", label="plans of the search")
    grid = HERE.parent / "heart-cut-design" / "heart-cut-design.csv"
    if grid.exists():
        import pandas as pd
        g = pd.read_csv(grid)
        g = g[(g["heart_purity"] == 75) & g["failure"].isna()]
        left.plot(g["reflux_ratio"], g["heart_rate_g_h"], "s--", color="grey",
                  label="grid of heart-cut-design")
    left.plot([found.values["heart_ratio"]], [found.value], "*", color="C3", markersize=14,
              label="optimum")
    left.set(xlabel="heart reflux ratio", ylabel="heart per batch hour (g/h)",
             title="Heart at ≥ 75 % component 3")
    left.grid(alpha=0.3)
    left.legend()
    found.plot_history(ax=right)
    fig.savefig(path, dpi=90)


def main(argv) -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir", nargs="?", default=str(HERE))
    parser.add_argument("--jobs", type=int)
    parser.add_argument("--dask", type=int, metavar="WORKERS",
                        help="a Dask LocalCluster of this many single-threaded workers")
    args = parser.parse_args(argv[1:])
    start = time.perf_counter()
    if args.dask:
        from distributed import Client, LocalCluster
        with LocalCluster(n_workers=args.dask, threads_per_worker=1) as cluster, \
                Client(cluster) as client:
            found = search(executor=client.get_executor())
    else:
        found = search(jobs=args.jobs)
    seconds = time.perf_counter() - start
    planned = int((~found.history["cached"]).sum())
    print(found.message)
    print(f"heart reflux ratio {found.values['heart_ratio']:.3f}: {found.value:.2f} g/h; "
          f"{planned} plans, {found.runs} runs of the program, {seconds:.1f} s")
    report = found.report()
    print(report[["cut", "start_min", "end_min", "amount_g", "percent_3", "recovery_3"]]
          .to_string(index=False, float_format=lambda x: f"{x:.2f}"))
    out = Path(args.outdir)
    found.write(out / "optimum", overwrite=True)
    figure(found, out / "optimal-heart-cut.png")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
