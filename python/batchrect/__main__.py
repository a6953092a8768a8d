"""Command line: ``python3 -m batchrect plot FOLDER -o chart.png``."""

from __future__ import annotations

import argparse
from pathlib import Path
import sys

from . import __version__


def _plot(args) -> int:
    import matplotlib
    matplotlib.use("Agg")
    from .plotting import plot
    from .result import Result

    result = Result.from_folder(args.folder, table=args.table)
    fig = plot(result, which=args.which)
    fig.savefig(args.output, dpi=args.dpi)
    print(f"{args.output}: {args.which} of {len(result.series)} calculation(s)", file=sys.stderr)
    return 0


def _study(args) -> int:
    from .study import study

    folders = [Path(f) for f in args.folders]
    names = [f.resolve().name for f in folders]
    run_folders = None
    if args.output:
        out = Path(args.output)
        if len(set(names)) != len(names):
            raise ValueError("two task folders have the same name: "
                             "their runs would share a folder")
        taken = [n for n in names if (out / n).exists()]
        if taken:
            raise ValueError(f"{out}: run folders exist already ({', '.join(taken)}); "
                             "choose another -o")
        run_folders = [out / n for n in names]
    results = study(folders, jobs=args.jobs, program=args.program, run_folders=run_folders,
                    progress=False if args.quiet else None)
    failed = sum(isinstance(r, Exception) for r in results)
    width = max([len(n) for n in names] + [6])
    for name, r in zip(names, results):
        if isinstance(r, Exception):
            status = "failed: " + " / ".join(str(r).splitlines())
        else:
            status = "ok"
        print(f"{name:<{width}}  {status}")
    if args.summary:
        print()
        print(_summary(names, results, width))
    print(f"{len(results)} runs, {len(results) - failed} ok, {failed} failed", file=sys.stderr)
    return 1 if failed else 0


def _summary(names, results, width) -> str:
    """The final state of every calculation of every run: time, amounts, head temperature
    and the receiver's composition."""
    head = (f"{'run':<{width}}  calc  {'time min':>9}  {'cube g':>10}  {'receiver g':>10}  "
            f"{'top °C':>7}  " + "  ".join(f"{'r' + str(i) + ' %':>6}" for i in range(1, 11)))
    lines = [head]
    for name, r in zip(names, results):
        if isinstance(r, Exception):
            continue
        for s in r.series:
            row = s.final_row
            if row is None:
                continue
            lines.append(f"{name:<{width}}  {s.calculation:4d}  {row['time_min']:9.2f}  "
                         f"{row['cube_g']:10.2f}  {row['receiver_g']:10.2f}  "
                         f"{row['top_tray_temperature_c']:7.2f}  "
                         + "  ".join(f"{row[f'receiver_mass_pct_{i}']:6.2f}" for i in range(1, 11)))
    return "\n".join(lines)


def _serve(args) -> int:
    from .web import serve

    return serve(args.folder, host=args.host, port=args.port, runs=args.runs,
                 program=args.program, at_once=args.at_once)


def _port(text: str) -> int:
    """A TCP port, 0 for a free one."""
    try:
        n = int(text)
    except ValueError:
        n = -1
    if not 0 <= n <= 65535:
        raise argparse.ArgumentTypeError(f"{text!r} is not a port 0 ... 65535")
    return n


def _optimise(args) -> int:
    from .optimise import optimise
    from .plan_file import read_plan_file

    described = read_plan_file(args.file)
    search = dict(described["search"])
    if args.jobs:
        search["jobs"] = args.jobs
    found = optimise(described["plan"], described["variables"], described["objective"],
                     described["constraints"], progress=not args.quiet, program=args.program,
                     **search)
    print(found.message)
    for name, value in found.values.items():
        print(f"{name} = {value:.6g}")
    if found.plan is None:
        return 1
    for c in found.plan.cuts:
        print(f"{c.name:<10} ends at {c.end_time:9.2f} min, receiver {c.receiver:10.2f} g, "
              + " ".join(f"{x:6.2f}" for x in c.receiver_percent[:4]) + " % (components 1-4)")
    output = Path(args.output) if args.output else described["output"]
    path = found.write(output, overwrite=args.overwrite)
    print(f"{path}: the best plan; the program alone run there reproduces it")
    return 0 if found.feasible else 1


def _positive(text: str) -> int:
    """A whole number of 1 or more, for --jobs and --dpi."""
    try:
        n = int(text)
    except ValueError:
        n = 0
    if n < 1:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number of 1 or more")
    return n


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m batchrect",
        description="Plot and plan batch rectification runs of batchrect.")
    parser.add_argument("--version", action="version", version=f"batchrect {__version__}")
    commands = parser.add_subparsers(dest="command", required=True)

    p = commands.add_parser(
        "plot", help="draw a finished run's compositions from its table",
        description="Draws the compositions of a run made with --csv in FOLDER (its table: "
                    "the one batchrect.run writes, or the only *.csv).")
    p.add_argument("folder", metavar="FOLDER")
    p.add_argument("-o", "--output", required=True, help="chart file: .png, .svg or .pdf")
    p.add_argument("--which", choices=["receiver", "cube", "vapour"], default="receiver",
                   help="the receiver's or the cube's liquid, or the top tray's vapour "
                        "(default receiver)")
    p.add_argument("--table", help="the run's CSV table, if not found in FOLDER")
    p.add_argument("--dpi", type=_positive, default=120,
                   help="dots per inch of a .png (default 120)")
    p.set_defaults(func=_plot)

    p = commands.add_parser(
        "study", help="run many task folders side by side",
        description="Runs every task FOLDER (or task file) in a folder of its own, JOBS at a "
                    "time; one status line per run, in the order given. Exit status 1 when any "
                    "run failed.")
    p.add_argument("folders", nargs="+", metavar="FOLDER")
    p.add_argument("-j", "--jobs", type=_positive, default=None,
                   help="runs at a time (default: every core)")
    p.add_argument("--summary", action="store_true",
                   help="also print every calculation's final state: time, amounts, "
                        "head temperature, receiver composition")
    p.add_argument("-o", "--output", metavar="OUTDIR",
                   help="keep the runs in OUTDIR/<folder name> "
                        "(default: temporary folders, removed)")
    p.add_argument("--program",
                   help="the batchrect program (default: as batchrect.find_program finds it)")
    p.add_argument("-q", "--quiet", action="store_true", help="no progress bar")
    p.set_defaults(func=_study)

    p = commands.add_parser(
        "serve", help="a web page for planning a batch, on this machine",
        description="Serves a web page to set up a column, a charge and a plan of cuts, run it "
                    "and compare plans; prints its address. Runs go into a folder of the "
                    "server's own. FOLDER (optional) holds task folders the page may open.")
    p.add_argument("folder", nargs="?", metavar="FOLDER")
    p.add_argument("--port", type=_port, default=0, help="TCP port (default: a free one)")
    p.add_argument("--host", default="127.0.0.1",
                   help="address to bind (default 127.0.0.1, this machine only; another "
                        "address lets other machines run the program here, and is warned of)")
    p.add_argument("--runs", metavar="DIR",
                   help="keep the runs in DIR, new or empty (default: a temporary folder, "
                        "removed when the server ends)")
    p.add_argument("--at-once", type=_positive, default=2, dest="at_once",
                   help="runs at a time (default 2); more wait their turn")
    p.add_argument("--program",
                   help="the batchrect program (default: as batchrect.find_program finds it)")
    p.set_defaults(func=_serve)

    p = commands.add_parser(
        "optimise", help="find the best reflux and cut points of a plan described in a file",
        description="Searches the decision variables of the plan in FILE (TOML: the column, "
                    "the cuts, the variables with their bounds, the objective, the constraints "
                    "and the search; see batchrect.plan_file) for the best plan, every "
                    "evaluation a plan made with the program; prints it and writes its task "
                    "folder. Exit status 1 when no plan meets the constraints.")
    p.add_argument("file", metavar="FILE")
    p.add_argument("-o", "--output", metavar="FOLDER",
                   help="the best plan's folder (default: the file's output key)")
    p.add_argument("--overwrite", action="store_true",
                   help="replace a task file already in the output folder")
    p.add_argument("-j", "--jobs", type=_positive, default=None,
                   help="plans at a time (default: the file's, else every core)")
    p.add_argument("--program",
                   help="the batchrect program (default: as batchrect.find_program finds it)")
    p.add_argument("-q", "--quiet", action="store_true", help="no progress line")
    p.set_defaults(func=_optimise)

    args = parser.parse_args(argv)
    try:
        return args.func(args)
    except (OSError, ValueError) as e:
        print(f"batchrect: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
