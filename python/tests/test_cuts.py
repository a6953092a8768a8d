"""Cuts that end on a condition: found by bisection on the final time and checked by runs of
their own; conditions combined; a condition never met; a plan of three cuts that the program
alone reproduces from the task file the plan writes."""

import re
import runpy
import subprocess

import numpy as np
import pytest

import batchrect
from batchrect.cuts import (ConditionNotMet, end_when, receiver_amount_reaches,
                            receiver_below, top_temperature_reaches, vapour_below)
from conftest import SOURCE


def default_task():
    return batchrect.read_task(SOURCE / "examples" / "default")


def end_state(task, calculation, program, final_time=None):
    """The calculation's series in a run with the given final time (intervals of about 10 min)."""
    t = task.copy()
    if final_time is not None:
        c = t.calculations[calculation - 1]
        c.intervals = max(1, round(final_time / c.interval_length))
        c.final_time = final_time
    return batchrect.run(t, program=program)[calculation]


def first_crossing(series, holds):
    """The times of the records around the first one at which a condition holds after a
    record (from the first interval's end on) at which it did not."""
    start = next(k for k in range(1, len(holds)) if not holds[k])
    k = next(k for k in range(start + 1, len(holds)) if holds[k])
    return series.time[k - 1], series.time[k]


@pytest.fixture(scope="module")
def default_series(program):
    """The default example's calculation over its whole 600 min."""
    return end_state(default_task(), 1, program)


def test_default_example_ends_at_a_head_temperature(program, default_series):
    condition = top_temperature_reaches(85.0)
    runs = []
    found = end_when(default_task(), 1, condition, resolution=0.1, program=program, runs=runs)
    calc = found.calculations[0]
    # Between the whole run's last record below 85 °C and its first at or above it.
    before, at = first_crossing(default_series, condition.holds(default_series))
    assert before < calc.final_time <= at
    assert calc.intervals == round(calc.final_time / 10.0)
    # One run over the range, then bisection from 10 min down to 0.1: seven halvings.
    assert len(runs) == 1 + 7
    at_end = batchrect.run(found, program=program)[1]
    assert at_end.top_temperature[-1] >= 85.0
    earlier = end_state(found, 1, program, final_time=calc.final_time - 0.1)
    assert earlier.top_temperature[-1] < 85.0


def test_purity_condition_in_the_top_vapour(program, default_series):
    # Component 3 in the top vapour climbs above 70 % in the first hours, then falls: the end
    # is where it falls below, not the start, where it is below as well.
    condition = vapour_below(3, 70.0)
    assert condition.holds(default_series)[0]
    found = end_when(default_task(), 1, condition, resolution=0.5, program=program)
    t = found.calculations[0].final_time
    before, at = first_crossing(default_series, condition.holds(default_series))
    assert before < t <= at
    assert batchrect.run(found, program=program)[1].vapour_percent[-1, 2] < 70.0
    assert end_state(found, 1, program, final_time=t - 0.5).vapour_percent[-1, 2] >= 70.0


def test_conditions_combine(program):
    # Whichever comes first: 1000 g in the receiver, 5 g/min of distillate for 200 min, or
    # the head at 85 °C, which is reached later. Both at once: the head's end, since the
    # receiver only fills.
    amount, head = receiver_amount_reaches(1000.0), top_temperature_reaches(85.0)
    either = end_when(default_task(), 1, amount | head, program=program)
    assert either.calculations[0].final_time == pytest.approx(200.0, abs=0.1)
    head_alone = end_when(default_task(), 1, head, program=program)
    both = end_when(default_task(), 1, amount & head, program=program)
    assert head_alone.calculations[0].final_time > 200.0
    assert both.calculations[0].final_time == head_alone.calculations[0].final_time


def test_a_condition_never_met_names_the_last_value(program, default_series):
    last = default_series.top_temperature[-1]
    assert last < 99.0
    never = (r"top-tray temperature reaches 99 °C: not met within the 600 min of calculation 1; "
             rf"at its end top-tray temperature {re.escape(f'{last:.6g}')} °C")
    with pytest.raises(ConditionNotMet, match=never):
        end_when(default_task(), 1, top_temperature_reaches(99.0), program=program)
    # Component 3 in the receiver is below 90 % from the first record: nothing to search for.
    with pytest.raises(ConditionNotMet, match="holds already at the first record"):
        end_when(default_task(), 1, receiver_below(3, 90.0), program=program)


def test_three_cut_plan_is_reproduced_by_the_program_alone(program, tmp_path, monkeypatch):
    # The plan of examples/planned-cuts, made afresh: it writes the task file checked in there.
    monkeypatch.setenv("BATCHRECT_PROGRAM", program)
    example = SOURCE / "examples" / "planned-cuts"
    folder = tmp_path / "plan"
    plan = runpy.run_path(str(example / "plan.py"))["make_plan"](folder)
    assert (folder / "task06.txt").read_bytes() == (example / "task06.txt").read_bytes()
    assert [c.name for c in plan.cuts] == ["heads", "heart", "tails"]
    task = batchrect.read_task(folder)
    assert [c.fresh_start for c in task.calculations] == [True, False, False]
    assert [c.empty_receiver for c in task.calculations[1:]] == [True, True]
    assert [c.conc_in for c in task.calculations] == ["charge.txt", "cut1.txt", "cut2.txt"]
    assert [c.reflux_flow for c in task.calculations] == [47.5, 45.0, 40.0]

    # The folder holds the task file and the charge: the program alone runs it.
    assert sorted(p.name for p in folder.iterdir()) == ["charge.txt", "task06.txt"]
    done = subprocess.run([program], cwd=folder, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout
    ends = np.cumsum([c.final_time for c in task.calculations])
    for n, cut in enumerate(plan.cuts, start=1):
        state = batchrect.read_state(folder / f"cut{n}.txt", task.model_stages)
        assert state.time == cut.end_time == pytest.approx(ends[n - 1], abs=1e-3)
        assert state.receiver == cut.receiver
        np.testing.assert_array_equal(state.receiver_percent, cut.receiver_percent)
        assert state.top_temperature == cut.top_temperature
    # Each cut ended on its condition: the heads at 78.5 °C, the heart at 85 °C (its receiver
    # stayed above 70 % component 3), the tails with 1000 g.
    assert plan.cuts[0].top_temperature == 78.5
    assert plan.cuts[1].top_temperature == 85.0 and plan.cuts[1].receiver_percent[2] > 70.0
    assert plan.cuts[2].receiver == pytest.approx(1000.0, abs=0.01)


def test_program_options_and_timeout_go_to_every_run_of_a_search(program):
    condition = top_temperature_reaches(85.0)
    runs = []
    threaded = end_when(default_task(), 1, condition, program=program, runs=runs,
                        args=["--threads", "2"])
    assert threaded.calculations[0].final_time == \
        end_when(default_task(), 1, condition, program=program).calculations[0].final_time
    assert len(runs) == 8
    with pytest.raises(batchrect.RunTimeout):
        end_when(default_task(), 1, condition, program=program, timeout=1e-4)
    with pytest.raises(batchrect.RunTimeout):
        batchrect.plan_cuts(default_task(), [batchrect.Cut(condition, max_time=600.0)],
                            program=program, timeout=1e-4)



def test_a_trial_out_of_time_ends_the_search_whatever_rows_it_left(program, monkeypatch):
    # A run stopped by its timeout leaves the rows it had written: they must not be taken for
    # a trial that ended where the program stopped of itself.
    def late(task, **kwargs):
        result = batchrect.run(task, **{**kwargs, "timeout": None})
        raise batchrect.RunTimeout("stopped after 0.1 s", 143, result=result, timeout=0.1)

    monkeypatch.setattr(batchrect.search, "run", late)
    with pytest.raises(batchrect.RunTimeout):
        end_when(default_task(), 1, top_temperature_reaches(85.0), program=program,
                 timeout=0.1)

def test_a_search_shows_its_runs_on_one_line(program, capsys):
    end_when(default_task(), 1, top_temperature_reaches(85.0), program=program, progress=True)
    err = capsys.readouterr().err
    assert err.startswith("\rend of calculation 1: 1 run, the last to 600 min")
    assert err.count("\r") == 8 and err.endswith("\n") and err.count("\n") == 1
    assert "8 runs, the last to 489.6 min" in err
    # Not a terminal nor a notebook: nothing by default.
    end_when(default_task(), 1, top_temperature_reaches(85.0), program=program)
    assert capsys.readouterr().err == ""


def test_a_search_asks_its_own_program_and_takes_numpy_numbers(program, default_series,
                                                               monkeypatch, tmp_path):
    # The check before the search runs the program the search was given, not whatever the
    # environment names; a component given as a numpy integer is the component itself.
    monkeypatch.setenv("BATCHRECT_PROGRAM", str(tmp_path / "no-such-program"))
    condition = vapour_below(np.int64(3), np.float64(70.0))
    np.testing.assert_array_equal(condition.holds(default_series),
                                  vapour_below(3, 70.0).holds(default_series))
    found = end_when(default_task(), 1, condition, resolution=0.5, program=program)
    assert found.calculations[0].final_time > 0
