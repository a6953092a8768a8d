"""The walk-through of docs/python.md, run end to end: prints every number the page quotes
and draws its figures into docs/images/.

    cmake --build build -j4 --target batchrect
    PYTHONPATH=python /usr/bin/python3 tools/python_guide.py
"""

from pathlib import Path
import runpy
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")

import batchrect  # noqa: E402

ROOT = Path(__file__).resolve().parents[1]
IMAGES = ROOT / "docs" / "images"


def main() -> int:
    # 1. Read the default task and run it.
    task = batchrect.read_task(ROOT / "examples" / "default")
    calc = task.calculations[0]
    print(f"default: {task.stages} stages, {task.hold_up} g hold-up, {calc.final_time} min in "
          f"{calc.intervals} intervals, vapour {calc.vapour_flow} g/min, "
          f"reflux {calc.reflux_flow} g/min, reflux ratio {calc.reflux_ratio:g}")
    result = batchrect.run(task)
    final = result.final
    print(f"default final state: cube {final.cube} g, receiver {final.receiver} g, top tray "
          f"{final.top_temperature} °C, receiver component 3 {final.receiver_percent[2]:.2f} %")
    s = result[1]
    best = s.receiver_percent[:, 2].argmax()
    print(f"default: receiver component 3 highest at {s.time[best]:g} min: "
          f"{s.receiver_percent[best, 2]:.2f} %")
    fig = batchrect.plot(result)
    fig.savefig(IMAGES / "python-default-receiver.png", dpi=90)

    # 2. Vary the reflux. At 40 g/min the cube would run dry: validation says so first.
    dry = task.copy()
    dry.calculations[0] = calc.with_(reflux_flow=40.0)
    try:
        dry.validate()
    except ValueError as e:
        print(f"reflux 40: ValueError: {e}")
    try:
        batchrect.run(dry)
    except batchrect.Error as e:
        print(f"reflux 40: {type(e).__name__}: {e}")
    print("reflux sweep (600 min):")
    print("  reflux g/min  ratio  receiver g  component 3 %  top tray °C")
    for reflux in (42.5, 45.0, 47.5):
        variant = task.copy()
        variant.calculations[0] = calc.with_(reflux_flow=reflux)
        r = batchrect.run(variant)
        print(f"  {reflux:12.1f}  {variant.calculations[0].reflux_ratio:5.1f}  "
              f"{r.final.receiver:10.1f}  {r.final.receiver_percent[2]:13.2f}  "
              f"{r.final.top_temperature:11.2f}")

    # 3. Two cuts: heads for 60 min, then the heart in a fresh receiver.
    heads = calc.with_(final_time=60.0, intervals=6, conc_out="heads.txt")
    heart = calc.with_(final_time=400.0, intervals=40, fresh_start=False, empty_receiver=True,
                       conc_in="heads.txt", conc_out="heart.txt")
    two = task.copy()
    two.calculations = [heads, heart]
    two.validate()
    r2 = batchrect.run(two)
    for name, state in zip(("heads", "heart"), r2.final_states):
        print(f"cut {name}: ends at {state.time:g} min, receiver {state.receiver:.1f} g, "
              "components 1, 2, 3: " + ", ".join(f"{x:.2f} %" for x in state.receiver_percent[:3])
              + f", top tray {state.top_temperature} °C")
    fig = batchrect.plot(r2)
    fig.savefig(IMAGES / "python-two-cuts.png", dpi=90)

    # 4. A cut that ends on a condition, and the plan of examples/planned-cuts.
    from batchrect.cuts import end_when, top_temperature_reaches
    searches = []
    hot = end_when(task, 1, top_temperature_reaches(85.0), resolution=0.1, runs=searches)
    print(f"end_when head 85 °C: final time {hot.calculations[0].final_time} min in "
          f"{hot.calculations[0].intervals} intervals, {len(searches)} runs")
    from batchrect.cuts import ConditionNotMet
    try:
        end_when(task, 1, top_temperature_reaches(99.0))
    except ConditionNotMet as e:
        print(f"end_when head 99 °C: ConditionNotMet: {e}")
    example = ROOT / "examples" / "planned-cuts"
    with tempfile.TemporaryDirectory() as tmp:
        plan = runpy.run_path(str(example / "plan.py"))["make_plan"](Path(tmp))
        same = (Path(tmp) / "task06.txt").read_bytes() == (example / "task06.txt").read_bytes()
    print(f"planned cuts (task file as checked in: {same}):")
    for c in plan.cuts:
        print(f"  {c.name}: {c.final_time:g} min, ends at {c.end_time:g} min, "
              f"receiver {c.receiver:.1f} g, components 1, 2, 3: "
              + ", ".join(f"{x:.2f} %" for x in c.receiver_percent[:3])
              + f", top tray {c.top_temperature:.2f} °C")
    fig = batchrect.plot(plan.result)
    fig.savefig(IMAGES / "python-planned-cuts.png", dpi=90)

    # 5. In a notebook: what the objects show, the planned cuts' table as data, the cube
    # with the still's temperature, the minor components on a log axis, a column profile.
    profiled = batchrect.run(plan.task, profile=True)
    print("repr(plan.task):", repr(plan.task), sep="\n")
    print("repr(result):", repr(profiled), sep="\n")
    print("repr(result[2]):", repr(profiled[2]), sep="\n")
    frame = profiled.to_pandas()
    print(f"table: {len(frame)} rows, time_min monotonic: "
          f"{frame['time_min'].is_monotonic_increasing}, dtypes: "
          f"{sorted({str(t) for t in frame.dtypes})}")
    fig = batchrect.plot(profiled, which="cube")
    fig.savefig(IMAGES / "python-planned-cube.png", dpi=90)
    fig = batchrect.plot(profiled, which="vapour", components=[1, 2, 4, 5, 6, 7, 9, 10],
                         log=True, temperature=False, title="Minor components in the distillate")
    fig.savefig(IMAGES / "python-minor-components.png", dpi=90)
    heart_middle = 0.5 * (profiled[2].time[0] + profiled[2].time[-1])
    print("repr(result.profile(%.1f)):" % heart_middle, repr(profiled.profile(heart_middle)),
          sep="\n")
    fig = batchrect.plot_profile(profiled, heart_middle, components=[1, 2, 3, 8], vapour=True)
    fig.savefig(IMAGES / "python-profile.png", dpi=90)
    return 0


if __name__ == "__main__":
    sys.exit(main())
