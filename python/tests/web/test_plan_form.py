"""The forms made into the package's task: a reflux ratio as its flow, every problem named by
the form field it belongs to, and an existing task made back into the forms."""

import copy

import pytest

pytest.importorskip("flask", reason="no Flask (python3-flask): the web application is not tested")
import batchrect  # noqa: E402
from batchrect.web.plan_form import (CONDITIONS, DEFAULT_PLAN, FormErrors, parse_plan,  # noqa: E402
                                     plan_of_task)

from pathlib import Path  # noqa: E402

EXAMPLES = Path(__file__).resolve().parents[3] / "examples"


def changed(**changes):
    form = copy.deepcopy(DEFAULT_PLAN)
    for key, value in changes.items():
        where = form
        *path, last = key.split("__")
        for p in path:
            where = where[int(p)] if p.isdigit() else where[p]
        where[int(last) if last.isdigit() else last] = value
    return form


def test_default_plan_is_the_default_example():
    plan = parse_plan(DEFAULT_PLAN)
    example = batchrect.read_task(EXAMPLES / "default")
    calc, expected = plan.task.calculations[0], example.calculations[0]
    assert (plan.task.stages, plan.task.hold_up) == (example.stages, example.hold_up)
    assert (calc.final_time, calc.intervals, calc.vapour_flow, calc.reflux_flow) == \
        (expected.final_time, expected.intervals, expected.vapour_flow, expected.reflux_flow)
    assert plan.task.inputs["conc1.txt"] == example.charge(expected.conc_in)
    assert plan.conditions == [None]


@pytest.mark.parametrize("ratio, reflux_flow", [("9", 45.0), ("24", 48.0), ("inf", 50.0),
                                                ("19", 47.5)])
def test_reflux_ratio_gives_the_reflux_flow(ratio, reflux_flow):
    form = changed(cuts__0__reflux_kind="ratio", cuts__0__reflux=ratio)
    assert parse_plan(form).task.calculations[0].reflux_flow == reflux_flow


@pytest.mark.parametrize("changes, field, words", [
    ({"stages": "five"}, "stages", "a number"),
    ({"stages": "4.5"}, "stages", "whole number"),
    ({"stages": 1}, "stages", "NTAR at least 2"),
    ({"hold_up": "nan"}, "hold_up", "finite"),
    ({"charge__percentages__2": 38}, "charge.sum", "add up to 98"),
    ({"charge__amount": 40}, "charge.amount", "once the trays are filled"),
    ({"cuts__0__reflux": 55}, "cuts.0.reflux", "above the vapour flow"),
    ({"cuts__0__time": 1200}, "cuts.0.time", "not less than"),
    ({"cuts__0__end_kind": "condition", "cuts__0__condition": "receiver_below",
      "cuts__0__component": 11}, "cuts.0.component", "component 1 ... 10"),
    ({"cuts": []}, "cuts", "at least one cut"),
])
def test_each_problem_is_named_by_its_field(changes, field, words):
    with pytest.raises(FormErrors) as e:
        parse_plan(changed(**changes))
    assert field in e.value.errors and words in e.value.errors[field], e.value.errors


def test_a_task_becomes_its_forms_and_back():
    task = batchrect.read_task(EXAMPLES / "multi-cut")
    plan = parse_plan(plan_of_task(task))
    for got, expected in zip(plan.task.calculations, task.calculations, strict=True):
        assert (got.final_time, got.intervals, got.vapour_flow, got.reflux_flow) == \
            (expected.final_time, expected.intervals, expected.vapour_flow, expected.reflux_flow)
        assert got.fresh_start == expected.fresh_start
        assert got.empty_receiver == (expected.empty_receiver and not expected.fresh_start)


def test_the_stiff_integrator_is_passed_on_and_others_refused():
    assert parse_plan(changed(integrator="stiff")).integrator == "stiff"
    with pytest.raises(FormErrors) as e:
        parse_plan(changed(integrator="euler"))
    assert "integrator" in e.value.errors


@pytest.mark.parametrize("key", sorted(CONDITIONS))
def test_every_condition_of_the_form_is_the_packages(key):
    form = changed(cuts__0__end_kind="condition", cuts__0__condition=key, cuts__0__component=3,
                   cuts__0__value=1.0)
    condition = parse_plan(form).conditions[0]
    assert isinstance(condition, batchrect.cuts.Condition) and str(condition)
