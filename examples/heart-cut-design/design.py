"""Which reflux gives the largest heart cut of component 3 at 75 % or more, and how long does
the batch take?

    PYTHONPATH=python /usr/bin/python3 examples/heart-cut-design/design.py [OUTDIR]

plans the batch of the default charge (charge.txt: 5000 g, 40 % component 3) on the default
column for every heart reflux ratio and purity of the grid, prints the table, draws
OUTDIR/heart-cut-design.png and writes the table to OUTDIR/heart-cut-design.csv (default:
this folder).
"""

from pathlib import Path
import sys

import batchrect
from batchrect.cuts import Cut, receiver_below, top_temperature_reaches
from batchrect.policies import startup
from batchrect.sweep import sweep

HERE = Path(__file__).resolve().parent
RATIOS = [6, 9, 12, 16, 24]
PURITIES = [70, 75]


def plan(reflux_ratio, heart_purity):
    """A start-up at total reflux until the head is steady, heads at ratio 19 until the head
    reaches 78 °C, then the heart at ``reflux_ratio`` until its receiver falls below
    ``heart_purity`` % component 3 (or the head reaches 88 °C)."""
    template = batchrect.Task(
        stages=5, hold_up=12.0, folder=HERE,
        calculations=[batchrect.Calculation(final_time=600.0, intervals=60, vapour_flow=50.0,
                                            reflux_flow=45.0, conc_in="charge.txt",
                                            conc_out="cut1.txt", report="report.txt")])
    cuts = [startup(max_time=120.0, change=0.05),
            Cut(top_temperature_reaches(78.0), max_time=600.0, reflux_ratio=19, name="heads"),
            Cut(receiver_below(3, heart_purity) | top_temperature_reaches(88.0),
                max_time=1200.0, reflux_ratio=reflux_ratio, name="heart")]
    return template, cuts


def design(jobs=None):
    table = sweep(plan, reflux_ratio=RATIOS, heart_purity=PURITIES, jobs=jobs)
    table["heart_rate_g_h"] = table["heart_amount_g"] / table["batch_time_min"] * 60.0
    return table


def figure(table, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4), layout="constrained")
    for purity in PURITIES:
        rows = table[table["heart_purity"] == purity]
        left.plot(rows["reflux_ratio"], rows["heart_amount_g"], "o-",
                  label=f"heart at ≥ {purity} %")
        right.plot(rows["reflux_ratio"], rows["heart_rate_g_h"], "o-",
                   label=f"heart at ≥ {purity} %")
    left.set(xlabel="heart reflux ratio", ylabel="heart cut (g)",
             title="Heart cut of component 3")
    right.set(xlabel="heart reflux ratio", ylabel="heart cut per batch hour (g/h)",
              title="Production rate")
    for ax in (left, right):
        ax.grid(alpha=0.3)
        ax.legend()
    fig.savefig(path, dpi=90)


def main(argv) -> int:
    out = Path(argv[1]) if len(argv) > 1 else HERE
    table = design()
    shown = ["reflux_ratio", "heart_purity", "heart_amount_g", "heart_percent_3",
             "heart_recovery_3", "heart_end_min", "batch_time_min", "heart_rate_g_h", "runs",
             "failure"]
    with __import__("pandas").option_context("display.width", 200,
                                              "display.max_columns", 20):
        print(table[shown].to_string(index=False, float_format=lambda x: f"{x:.2f}"))
    ok = table[(table["failure"] == "") & (table["heart_purity"] == 75)]
    best = ok.loc[ok["heart_amount_g"].idxmax()]
    print(f"largest heart at >= 75 %: reflux ratio {best['reflux_ratio']:g}, "
          f"{best['heart_amount_g']:.1f} g at {best['heart_percent_3']:.2f} %, batch "
          f"{best['batch_time_min']:.1f} min")
    figure(table, out / "heart-cut-design.png")
    table.to_csv(out / "heart-cut-design.csv", index=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
