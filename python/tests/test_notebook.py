"""In a notebook: objects that show themselves in a few lines and as an HTML table, the
series class under its new name (the old one kept, with a warning), components and
calculations reached by their own numbers, and the column's profile."""

import xml.etree.ElementTree as ET

import numpy as np
import pytest

import batchrect
from conftest import SOURCE
from record_fields import e_field, f_field


@pytest.fixture(scope="module")
def planned(program, tmp_path_factory):
    folder = tmp_path_factory.mktemp("planned")
    return batchrect.run(SOURCE / "examples" / "planned-cuts", workdir=folder, program=program,
                         profile=True)


def shows_itself(obj, lines: int, characters: int, says: list[str]):
    text = repr(obj)
    assert len(text.splitlines()) <= lines and len(text) <= characters, text
    html = ET.fromstring(obj._repr_html_())  # well-formed: a div holding a table
    assert html.find(".//table") is not None
    cells = " ".join(html.itertext())
    for word in says:
        assert word in text and word in cells, word


def test_task_result_series_and_profile_show_themselves_in_a_few_lines(planned):
    task = planned.task
    task.calculations[1].name = "heart"
    shows_itself(task, 6, 700, ["4 trays of 12 g", "charge.txt: 5000 g", "333.203125", "47.5",
                                "heart", "cut2.txt, empty receiver"])
    shows_itself(planned, 7, 700, ["3 calculations, exit status 0", "333.20 → 654.84",
                                   "3: 72.97", "1000.0"])
    shows_itself(planned[2], 11, 800, ["calculation 2", "32 intervals + final state", "85.00",
                                       "receiver component 3"])
    shows_itself(planned.profile(400.0), 8, 700, ["calculation 2", "1 cube", "5 top tray"])
    line = repr(task.calculations[1])
    assert "\n" not in line and len(line) < 200 and "'heart'" in line and "ratio 9" in line


def test_the_series_class_answers_to_its_old_name_with_a_warning():
    with pytest.warns(DeprecationWarning, match="CalculationSeries"):
        assert batchrect.Series is batchrect.CalculationSeries
    with pytest.warns(DeprecationWarning):
        from batchrect.result import Series
    assert Series is batchrect.CalculationSeries


def test_components_and_calculations_by_their_own_numbers(planned):
    s = planned[3]
    np.testing.assert_array_equal(s.percent("receiver", 3), s.receiver_percent[:, 2])
    frame = s.composition("vapour")
    assert list(frame.columns) == list(range(1, 11)) and frame.index.name == "time_min"
    np.testing.assert_array_equal(frame[10].to_numpy(), s.vapour_percent[:, 9])
    np.testing.assert_array_equal(frame.index.to_numpy(), s.time)
    for bad in (0, 11, 2.0, True):
        with pytest.raises(ValueError, match="component"):
            s.percent("cube", bad)
    with pytest.raises(KeyError, match="calculation 4"):
        planned[4]


def test_final_state_rounded_in_the_file_and_unrounded_in_the_table(planned):
    state, row = planned.final, planned.final_row
    assert state.receiver == float(np.float32(row["receiver_g"]))
    assert f"{state.top_temperature:.2f}" == f_field(row["top_tray_temperature_c"], 8, 2).strip()
    assert e_field(state.receiver_percent[2]) == e_field(row["receiver_mass_pct_3"])


def test_profile_at_the_end_of_a_cut_is_its_saved_state(planned):
    for n, state in enumerate(planned.final_states, start=1):
        profile = planned.profile(planned[n].time[-1], calculation=n)
        assert profile.is_final and profile.calculation == n
        column = state.percentages[:-1]  # the receiver is not a stage of the column
        assert [e_field(x) for x in profile.liquid_percent.ravel()] == \
            [e_field(x) for x in column.ravel()]
        assert [f"{t:.2f}" for t in state.temperatures] == \
            [f_field(t, 8, 2).strip() for t in profile.temperature]
    # A time between records gives the nearest; a run without profiles says how to get one.
    assert planned.profile(3.0).time == 0.0 and planned.profile(6.0).time > 0.0
    with pytest.raises(ValueError, match="profile=True"):
        batchrect.Result(series=planned.series, final_states=[]).profile(0.0)


def test_a_plan_and_its_cuts_show_themselves(planned):
    from batchrect.cuts import Plan, PlannedCut
    cuts = [PlannedCut(name, state.time, state.time, state.receiver, state.receiver_percent,
                       state.top_temperature)
            for name, state in zip(["heads", "heart", "tails"], planned.final_states)]
    plan = Plan(task=planned.task, cuts=cuts, result=planned, runs=17)
    shows_itself(plan, 7, 800, ["3 cuts, found in 17 runs", "heart", "654.84", "1608.2",
                                "3: 72.97", "plan.report()"])
    line = repr(cuts[0])
    assert "\n" not in line and "'heads'" in line and "833.0 g" in line and "78.50 °C" in line
