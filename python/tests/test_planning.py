"""Planning a batch: the cut search that runs only the cut it searches, the cut report and the
balance, reflux ratios and policies reproduced by the program alone, and a sweep of a plan."""

import math
import re
import subprocess

import numpy as np
import pytest

import batchrect
from batchrect.cuts import (ConditionNotMet, Cut, end_when, plan_cuts, receiver_amount_reaches,
                            receiver_below, recovery_reaches, top_temperature_reaches,
                            vapour_below)
from batchrect.policies import ConstantPurity, Schedule, startup
from batchrect.report import litres
from conftest import SOURCE

pandas = pytest.importorskip("pandas")


def default_task():
    return batchrect.read_task(SOURCE / "examples" / "default")


def template():
    """The default column and charge, a record every 10 min."""
    return batchrect.Task(stages=5, hold_up=12.0, folder=SOURCE / "examples" / "planned-cuts",
                          calculations=[batchrect.Calculation(
                              final_time=600.0, intervals=60, vapour_flow=50.0,
                              reflux_flow=45.0, conc_in="charge.txt", conc_out="cut1.txt",
                              report="report.txt")])


def run_alone(program, folder):
    done = subprocess.run([program], cwd=folder, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr


def test_each_cut_searched_alone_gives_the_bytes_of_the_whole_batch(program, tmp_path):
    cuts = [Cut(top_temperature_reaches(78.5), max_time=600.0, reflux_ratio=19, name="heads"),
            Cut(receiver_below(3, 70.0) | top_temperature_reaches(85.0), max_time=600.0,
                reflux_ratio=9, name="heart"),
            Cut(receiver_amount_reaches(1000.0), max_time=200.0, reflux_flow=40.0,
                name="tails")]
    runs = []
    plan = plan_cuts(template(), cuts, path=tmp_path, program=program, runs=runs)
    # The cut times of the search that ran every earlier cut again (the checked-in plan).
    checked_in = batchrect.read_task(SOURCE / "examples" / "planned-cuts")
    assert [(c.final_time, c.intervals) for c in plan.task.calculations] == \
        [(c.final_time, c.intervals) for c in checked_in.calculations]
    run_alone(program, tmp_path)
    for n in (1, 2, 3):
        assert (tmp_path / f"cut{n}.txt").read_text() == plan.pieces[f"_saved{n}.txt"]
    # No trial ran an earlier cut beyond its first interval.
    for r in runs:
        calcs = r.task.calculations
        assert all(c.intervals == 1 for c in calcs[:-1])
    assert plan.runs == len(runs)


def test_a_range_that_would_drain_the_cube_is_capped(program):
    # 40 g/min for 1000 min would draw 40 kg from a cube of 5 kg: the range is what it holds.
    plan = plan_cuts(template(), [Cut(top_temperature_reaches(78.5), max_time=600.0,
                                      reflux_ratio=19),
                                  Cut(top_temperature_reaches(99.0), max_time=1000.0,
                                      reflux_flow=40.0)], program=program, resolution=1.0)
    assert plan.cuts[1].top_temperature >= 99.0
    cube = plan.result.final_states[0].cube
    assert plan.task.calculations[1].distillate_rate * plan.cuts[1].final_time < cube


def test_a_condition_never_met_names_the_cut_and_the_extreme(program):
    never = re.escape("cuts[1] (heart): top-tray temperature reaches 120 °C: not met within "
                      "the 300 min of calculation 2; at its end top-tray temperature ")
    with pytest.raises(ConditionNotMet, match=never + r".*; highest top-tray temperature "
                                                      r"[\d.]+ °C at [\d.]+ min"):
        plan_cuts(template(), [Cut(top_temperature_reaches(78.5), max_time=600.0,
                                   reflux_ratio=19),
                               Cut(top_temperature_reaches(120.0), max_time=300.0,
                                   reflux_ratio=9, name="heart")], program=program)
    # A purity that rises and falls: its highest value and when, not only its last.
    s = batchrect.run(default_task(), program=program)[1]
    k = int(np.argmax(s.vapour_percent[:, 2]))
    assert 0 < k < len(s) - 2
    with pytest.raises(ConditionNotMet, match=re.escape(
            f"highest component 3 in the top vapour {s.vapour_percent[k, 2]:.6g} % at "
            f"{s.time[k]:g} min")):
        end_when(default_task(), 1, ~vapour_below(3, 80.0), program=program)


def test_one_interval_and_tiny_resolutions_are_searched(program):
    one = default_task()
    one.calculations[0] = one.calculations[0].with_(intervals=1)
    found = end_when(one, 1, top_temperature_reaches(85.0), resolution=1.0, program=program)
    assert 480.0 < found.calculations[0].final_time <= 491.0
    assert found.calculations[0].intervals == 1
    # A resolution below what times can tell apart ends when the bracket can shrink no more.
    runs = []
    tiny = end_when(default_task(), 1, receiver_amount_reaches(1000.0), resolution=1e-300,
                    program=program, runs=runs)
    t = tiny.calculations[0].final_time
    assert 5.0 * t >= 1000.0 > 5.0 * np.nextafter(t, 0.0) or t == pytest.approx(200.0)
    assert len(runs) < 80
    for bad in (0.0, -1.0, math.nan, math.inf):
        with pytest.raises(batchrect.TaskError, match="resolution"):
            end_when(default_task(), 1, receiver_amount_reaches(1.0), resolution=bad)


@pytest.mark.parametrize("report", [batchrect.Result.cuts, batchrect.Result.balance])
def test_a_result_without_its_task_has_no_cut_report_nor_balance(report):
    with pytest.raises(batchrect.TaskError, match="needs the task"):
        report(batchrect.Result(series=[], final_states=[]))


def test_cut_report_and_balance_of_the_multi_cut_example(program, tmp_path):
    result = batchrect.run(SOURCE / "examples" / "multi-cut", workdir=tmp_path, program=program)
    report = result.cuts()
    assert list(report["cut"]) == ["cut 1", "cut 2", "cut 3", "residue"]
    # The receivers hold the kilograms of the saved states: 2.25, 10.8 and 6 kg.
    for k, state in enumerate(result.final_states):
        assert report["amount_g"][k] == pytest.approx(state.receiver, abs=1e-4)
        assert report["cube_left_g"][k] == pytest.approx(state.cube, abs=1e-4)
    # What the cube holds at each cut's end, in kg and l, is the next cut's first record in
    # the report file.
    text = (tmp_path / "report.txt").read_text()
    firsts = re.findall(r"FLOW VAPOR.*\n\s+[\d.]+\s+([\d.]+) kg\s+[\d.]+ kg\s+([\d.]+) lt", text)
    for k, (kg, lt) in enumerate(firsts[1:]):
        cube_3 = result[k + 2].cube_percent[0, 2]
        assert f"{report['cube_left_g'][k] / 1000:.5f}" == kg
        assert f"{litres(report['cube_left_g'][k], cube_3):.5f}" == lt
    # Every receiver record of the report in litres, from its kilograms and component 3.
    blocks = re.findall(r"\n\s+[\d.]+\s+[\d.]+ kg\s+([\d.]+) kg\s+[\d.]+ lt\s+([\d.]+) lt.*\n"
                        r".*\n\s+(\S+)\s+(\S+)\s+(\S+)", text)
    assert len(blocks) > 300
    for kg, lt, _, _, x3 in blocks[::17]:
        assert f"{litres(float(kg) * 1000, float(x3)):.5f}" == lt
    assert report["mean_reflux_ratio"][:3].tolist() == [19.0, 4.0, 2.0]
    balance = result.balance()
    assert balance["charge_g"].iloc[-1] == 30000.0
    # Closed to what seven to eight printed digits of the amounts carry.
    assert np.all(np.abs(balance["closure"]) < 1e-6)
    recovered = report.filter(like="recovery_").sum()
    np.testing.assert_allclose(recovered, 100.0, atol=1e-3)


@pytest.mark.parametrize("policy_cut", [
    Cut(top_temperature_reaches(82.0), max_time=600.0, name="heart",
        policy=Schedule([(60.0, 4), (vapour_below(3, 72.0), 9), (None, 12)])),
    Cut(None, max_time=500.0, name="heart",
        policy=ConstantPurity(3, 72.0, start=4, factor=2.0, max_ratio=16)),
    Cut(recovery_reaches(3, 40.0), max_time=500.0, name="heart",
        policy=ConstantPurity(3, 72.0, ratios=(4, 9))),
], ids=["schedule", "constant-purity", "ladder-to-a-recovery"])
def test_each_policy_is_a_task_the_program_alone_reproduces(policy_cut, program, tmp_path):
    cuts = [startup(max_time=120.0, change=0.5), policy_cut]
    plan = plan_cuts(template(), cuts, path=tmp_path, program=program, resolution=0.5)
    task = batchrect.read_task(tmp_path)
    assert task.calculations[0].reflux_flow == task.calculations[0].vapour_flow
    assert len(task.calculations) >= 3
    assert [c.empty_receiver for c in task.calculations[1:]] == \
        [True] + [False] * (len(task.calculations) - 2)
    assert {c.name for c in task.calculations} == {"start-up", "heart"}
    run_alone(program, tmp_path)
    for n, c in enumerate(task.calculations, start=1):
        assert (tmp_path / c.conc_out).read_text() == plan.pieces[f"_saved{n}.txt"]
    report = plan.report()
    assert list(report["cut"]) == ["start-up", "heart", "residue"]
    assert report["amount_g"][0] < 1e-3
    ratios = [c.reflux_ratio for c in task.calculations[1:]]
    assert ratios == sorted(ratios) or isinstance(policy_cut.policy, Schedule)


def test_reflux_ratio_gives_the_flow():
    calc = default_task().calculations[0]
    assert calc.with_(reflux_ratio=9).reflux_flow == 45.0
    assert calc.with_(vapour_flow=60.0, reflux_ratio=3).reflux_flow == 45.0
    assert calc.with_(reflux_ratio=math.inf).reflux_flow == 50.0
    with pytest.raises(batchrect.TaskError, match="reflux_ratio"):
        calc.with_(reflux_ratio=-1)


def test_plan_refuses_a_folder_with_a_task_unless_told(program, tmp_path):
    (tmp_path / "task06.txt").write_text("mine\n")
    cuts = [Cut(receiver_amount_reaches(100.0), max_time=100.0)]
    with pytest.raises(batchrect.TaskError, match="overwrite=True"):
        plan_cuts(template(), cuts, path=tmp_path, program=program)
    assert (tmp_path / "task06.txt").read_text() == "mine\n"
    plan_cuts(template(), cuts, path=tmp_path, program=program, overwrite=True)
    assert batchrect.read_task(tmp_path).calculations[0].final_time == pytest.approx(20.0)


def small_plan(reflux_ratio, grams):
    return template(), [Cut(receiver_amount_reaches(grams), max_time=300.0,
                            reflux_ratio=reflux_ratio, name="heart")]


def test_a_small_sweep_equals_its_single_plans(program):
    from batchrect.sweep import sweep
    table = sweep(small_plan, reflux_ratio=[9, 19], grams=[100.0, 150.0], program=program,
                  resolution=1.0, jobs=2, progress=False)
    assert table[["reflux_ratio", "grams"]].values.tolist() == \
        [[9, 100.0], [9, 150.0], [19, 100.0], [19, 150.0]]
    for row in table.itertuples(index=False):
        alone = plan_cuts(*small_plan(row.reflux_ratio, row.grams), program=program,
                          resolution=1.0).report()
        assert row.heart_amount_g == alone["amount_g"][0]
        assert row.heart_end_min == alone["end_min"][0]
        assert row.heart_percent_3 == alone["percent_3"][0]
        assert row.failure == ""
    # A point that cannot be planned is a row that says why.
    failed = sweep(small_plan, reflux_ratio=[9], grams=[1e6], program=program, progress=False)
    assert "not met" in failed["failure"][0] and np.isnan(failed["batch_time_min"][0])


def two_cuts(reflux_ratio):
    return template(), [Cut(receiver_amount_reaches(80.0), max_time=200.0,
                            reflux_ratio=reflux_ratio, name="heads"),
                        Cut(receiver_amount_reaches(120.0), max_time=300.0,
                            reflux_ratio=reflux_ratio, name="heart")]


def test_a_sweep_reports_every_component_asked_for_every_cut(program):
    from batchrect.sweep import sweep
    kw = dict(reflux_ratio=[9], program=program, resolution=1.0, progress=False)
    today = sweep(two_cuts, **kw)
    assert today["failure"][0] == ""
    assert list(today.columns) == ["reflux_ratio"] + [
        f"{cut}_{column}" for cut in ("heads", "heart")
        for column in ("amount_g", "percent_3", "recovery_3", "start_min", "end_min")] + [
        "batch_time_min", "runs", "failure"]
    two = sweep(two_cuts, components=[8, 3, 8], **kw)
    assert [c for c in two.columns if c.startswith("heart_")] == [
        "heart_amount_g", "heart_percent_8", "heart_percent_3", "heart_recovery_8",
        "heart_recovery_3", "heart_start_min", "heart_end_min"]
    every = sweep(two_cuts, components="all", **kw)
    report = plan_cuts(*two_cuts(9), program=program, resolution=1.0).report()
    for k, cut in enumerate(["heads", "heart"]):
        assert report["cut"][k] == cut
        for i in range(1, 11):
            assert every[f"{cut}_percent_{i}"][0] == report[f"percent_{i}"][k]
            assert every[f"{cut}_recovery_{i}"][0] == report[f"recovery_{i}"][k]
    # Whatever is asked, the columns of today's call hold today's values.
    pandas.testing.assert_frame_equal(every[list(today.columns)], today)
    pandas.testing.assert_frame_equal(two[list(today.columns)], today)


@pytest.mark.parametrize("asked, says", [
    (dict(component=11), r"component: 11: a component number 1 \.\.\. 10"),
    (dict(components=[]), "components: name at least one"),
    (dict(components=[3, 0]), "components: 0: a component number"),
    (dict(components=[True]), "components: True: a component number"),
    (dict(components=[3.0]), "components: 3.0: a component number"),
    (dict(components="some"), "components: 'some': component numbers, or 'all'"),
    (dict(components=3), "components: 3: a list of component numbers"),
    (dict(component=3, components=[1]), "component or components, not both"),
])
def test_a_sweep_refuses_components_it_cannot_report_before_planning(asked, says, tmp_path):
    from batchrect.sweep import sweep
    # No program: a point that were planned would fail in its row instead.
    with pytest.raises(batchrect.TaskError, match=says):
        sweep(two_cuts, reflux_ratio=[9], program=tmp_path / "none", progress=False, **asked)


def test_a_trial_the_program_stopped_within_is_not_settled_as_a_saved_state():
    from batchrect.search import Chain, Found
    stopped = batchrect.RunError("PROGRAM ABORTED: the cube is empty", 1)
    chain = Chain(task=None)
    with pytest.raises(batchrect.RunError, match="cube is empty"):
        chain.append(None, Found(10.0, 1, None, None, None, stopped))
    assert chain.calcs == [] and chain.saved == {}
