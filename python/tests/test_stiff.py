"""The stiff integrator through the package: cut ends found in the run against those of
bisection, conditions it cannot take searched as before, columns the exact integrator cannot
finish, and a plan of cuts."""

import numpy as np
import pytest

import batchrect
from batchrect.cuts import (Cut, end_when, plan_cuts, receiver_amount_reaches, receiver_below,
                            top_temperature_reaches, vapour_below)
from conftest import SOURCE


def default_task(hold_up=None):
    task = batchrect.read_task(SOURCE / "examples" / "default")
    if hold_up is not None:
        task.hold_up = hold_up
    return task


@pytest.mark.parametrize("condition", [
    top_temperature_reaches(85.0),
    vapour_below(3, 70.0),
    receiver_amount_reaches(1000.0) | top_temperature_reaches(85.0),
], ids=str)
def test_end_found_in_one_run_agrees_with_bisection(program, condition):
    runs = []
    stiff = end_when(default_task(), 1, condition, program=program, runs=runs, integrator="stiff")
    exact = end_when(default_task(), 1, condition, resolution=0.01, program=program)
    assert len(runs) == 1
    # Bisection ends on the first final time at which the condition holds, 0.01 min after it
    # did not; the root lies in between, to the integrators' accuracy.
    t, t_exact = stiff.calculations[0].final_time, exact.calculations[0].final_time
    assert t_exact - 0.01 - 0.005 <= t <= t_exact + 0.005
    assert batchrect.run(stiff, program=program, integrator="stiff")[1].top_temperature.size > 1


def test_a_condition_of_two_at_once_is_bisected_and_one_never_met_is_named(program):
    amount, head = receiver_amount_reaches(1000.0), top_temperature_reaches(85.0)
    runs = []
    both = end_when(default_task(), 1, amount & head, program=program, runs=runs, integrator="stiff")
    assert 480.0 < both.calculations[0].final_time <= 490.0
    assert len(runs) > 1
    with pytest.raises(batchrect.cuts.ConditionNotMet, match="not met within the 600 min"):
        end_when(default_task(), 1, top_temperature_reaches(99.0), program=program, integrator="stiff")


def test_program_options_and_timeout_reach_the_run_that_finds_the_end(program):
    condition = top_temperature_reaches(85.0)
    runs = []
    end_when(default_task(), 1, condition, program=program, runs=runs, integrator="stiff",
             args=["--stats"])
    assert len(runs) == 1 and "stiff integrator:" in runs[0].stderr
    plan_runs = []
    plan_cuts(default_task(), [Cut(condition, max_time=600.0)], program=program, runs=plan_runs,
              integrator="stiff", args=["--stats"])
    assert plan_runs and all("stiff integrator:" in r.stderr for r in plan_runs)
    with pytest.raises(batchrect.RunTimeout):
        end_when(default_task(), 1, condition, program=program, integrator="stiff", timeout=1e-4)
    with pytest.raises(batchrect.RunTimeout):
        plan_cuts(default_task(), [Cut(condition, max_time=600.0)], program=program,
                  integrator="stiff", timeout=1e-4)


@pytest.mark.parametrize("hold_up", [0.01, 0.001])
def test_small_hold_ups_run_to_the_end(program, hold_up):
    result = batchrect.run(default_task(hold_up), program=program, integrator="stiff", timeout=60)
    final = result.final_states[0]
    # 600 min at 5 g/min of distillate: 3000 g collected, whatever the hold-up.
    assert final.time == pytest.approx(600.0)
    assert final.receiver == pytest.approx(3000.0 + 1e-5, abs=1e-3)
    assert np.sum(final.receiver_percent) == pytest.approx(100.0, abs=1e-3)


def test_plan_of_two_cuts_with_ends_found_in_the_run(program):
    cuts = [Cut(top_temperature_reaches(80.0), max_time=400.0, name="heads"),
            Cut(receiver_below(3, 60.0), max_time=300.0, reflux_flow=40.0, name="heart")]
    plan = plan_cuts(default_task(), cuts, program=program, integrator="stiff")
    heads, heart = plan.cuts
    assert heads.top_temperature == pytest.approx(80.0, abs=0.01)
    assert heart.receiver_percent[2] == pytest.approx(60.0, abs=1e-3)
    assert heart.end_time > heads.end_time


def test_study_passes_the_integrator_on(program):
    results = batchrect.study([default_task(0.01)], program=program, integrator="stiff", progress=False)
    assert not isinstance(results[0], Exception)
    with pytest.raises(ValueError, match="'merson' or 'stiff'"):
        batchrect.run(default_task(), program=program, integrator="bdf")


def test_each_calculation_of_one_run_ends_on_its_own_condition(program):
    # Heads to 80 °C at the head, then a heart cut into a fresh receiver until component 3
    # there falls below 60 %: one run of the program, each end found in it.
    task = default_task()
    first = task.calculations[0].with_(final_time=400.0, intervals=40, conc_out="heads.txt")
    heart = first.with_(final_time=300.0, intervals=30, fresh_start=False, empty_receiver=True,
                        reflux_flow=40.0, conc_in="heads.txt", conc_out="heart.txt")
    task.calculations = [first, heart]
    result = batchrect.run(task, program=program, integrator="stiff",
                           args=["--stop-when", "1:head>=80", "--stop-when", "2:receiver%3<60"])
    heads_end, heart_end = result.final_states
    assert heads_end.top_temperature == pytest.approx(80.0, abs=0.01)
    assert heads_end.time < 400.0
    # The heart cut continues from the state the heads cut saved at its end.
    assert result[2].time[0] == pytest.approx(heads_end.time, abs=1e-3)
    assert heart_end.receiver_percent[2] == pytest.approx(60.0, abs=1e-3)
    assert heart_end.time < heads_end.time + 300.0
    assert result.stderr.count("ended after") == 2
