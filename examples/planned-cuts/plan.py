"""Three cuts of a 5 kg charge, each ending on a condition, planned with the program.

    PYTHONPATH=python /usr/bin/python3 examples/planned-cuts/plan.py [FOLDER]

writes FOLDER/task06.txt (default: this folder) beside a copy of the charge, and prints the
cuts. The program alone then reproduces them: cd FOLDER && batchrect.
"""

from pathlib import Path
import sys

import batchrect
from batchrect.cuts import (Cut, plan_cuts, receiver_amount_reaches, receiver_below,
                            top_temperature_reaches)

HERE = Path(__file__).resolve().parent


def make_plan(folder=HERE, overwrite=False):
    # The column of the default example: cube and four trays of 12 g, 50 g/min boil-up,
    # a record every 10 min.
    template = batchrect.Task(
        stages=5, hold_up=12.0, folder=HERE,
        calculations=[batchrect.Calculation(final_time=600.0, intervals=60, vapour_flow=50.0,
                                            reflux_flow=45.0, conc_in="charge.txt",
                                            conc_out="cut1.txt", report="report.txt")])
    cuts = [
        # Heads at reflux ratio 19 until the head warms to 78.5 °C.
        Cut(top_temperature_reaches(78.5), max_time=600.0, reflux_flow=47.5, name="heads"),
        # The heart at ratio 9 until its receiver falls below 70 % component 3 or the head
        # reaches 85 °C, whichever comes first.
        Cut(receiver_below(3, 70.0) | top_temperature_reaches(85.0), max_time=600.0,
            reflux_flow=45.0, name="heart"),
        # Tails at ratio 4 until 1 kg is collected.
        Cut(receiver_amount_reaches(1000.0), max_time=200.0, reflux_flow=40.0, name="tails"),
    ]
    return plan_cuts(template, cuts, path=folder, resolution=0.1, overwrite=overwrite)


def main(argv) -> int:
    plan = make_plan(Path(argv[1]) if len(argv) > 1 else HERE, overwrite=len(argv) == 1)
    print(f"{plan.path}:")
    print("cut     own min  ends at min  receiver g  comp. 1 %  comp. 2 %  comp. 3 %  top °C")
    for c in plan.cuts:
        print(f"{c.name:<6} {c.final_time:8.3f} {c.end_time:12.3f} {c.receiver:11.1f} "
              + " ".join(f"{x:10.2f}" for x in c.receiver_percent[:3])
              + f" {c.top_temperature:7.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
