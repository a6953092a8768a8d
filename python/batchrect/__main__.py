"""Command line: ``python3 -m batchrect plot FOLDER -o chart.png``."""

from __future__ import annotations

import argparse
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


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="python3 -m batchrect",
                                     description="Plot and plan batch rectification runs of batchrect.")
    parser.add_argument("--version", action="version", version=f"batchrect {__version__}")
    commands = parser.add_subparsers(dest="command", required=True)

    p = commands.add_parser("plot", help="draw a finished run's compositions from its table",
                            description="Draws the compositions of a run made with --csv in FOLDER "
                                        "(its table: the one batchrect.run writes, or the only *.csv).")
    p.add_argument("folder", metavar="FOLDER")
    p.add_argument("-o", "--output", required=True, help="chart file: .png, .svg or .pdf")
    p.add_argument("--which", choices=["receiver", "cube", "vapour"], default="receiver",
                   help="the receiver's or the cube's liquid, or the top tray's vapour (default receiver)")
    p.add_argument("--table", help="the run's CSV table, if not found in FOLDER")
    p.add_argument("--dpi", type=int, default=120)
    p.set_defaults(func=_plot)

    args = parser.parse_args(argv)
    try:
        return args.func(args)
    except (OSError, ValueError) as e:
        print(f"batchrect: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
