"""The planning page in a real browser: a plan of a heads and a heart cut, each ending on a
condition, set up in the forms and run; its cut report read from the page against the
package's own for the same plan; a field's problem shown before a run; a run stopped; the
downloaded task folder against the program's own run of it."""

import io
import math
import os
from pathlib import Path
import subprocess
import urllib.request
import zipfile

import pytest

pytest.importorskip("selenium", reason="no selenium (python3-selenium): the browser tests are not run")
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

import batchrect  # noqa: E402
from batchrect.cuts import Cut, plan_cuts, receiver_below, top_temperature_reaches  # noqa: E402

SOURCE = Path(__file__).resolve().parents[3]

DEFAULT_CHARGE = [2, 3, 40, 2, 3, 2, 2, 42, 2, 2]
OUTPUTS = ["rep.txt", "cut1.txt", "cut2.txt", "cut1.bmp", "cut2.bmp"]


def fill(browser, css, value, root=None):
    e = (root or browser).find_element(By.CSS_SELECTOR, css)
    e.clear()
    e.send_keys(str(value))


def open_page(browser, server):
    browser.get(server.url + "/")
    WebDriverWait(browser, 10).until(lambda b: b.find_element(By.TAG_NAME, "body")
                                     .get_attribute("data-ready") == "1")


def set_up_default_column_and_charge(browser):
    fill(browser, "#stages", 5)
    fill(browser, "#hold_up", 12)
    fill(browser, "#interval", 10)
    fill(browser, "#amount", 5000)
    for i, p in enumerate(DEFAULT_CHARGE, start=1):
        fill(browser, f"#pct{i}", p)


def set_cut(browser, row, name, reflux_kind, reflux, condition, component, value, max_time):
    fill(browser, ".cut-name", name, row)
    fill(browser, ".cut-vapour", 50, row)
    Select(row.find_element(By.CSS_SELECTOR, ".cut-reflux-kind")).select_by_value(reflux_kind)
    fill(browser, ".cut-reflux", reflux, row)
    Select(row.find_element(By.CSS_SELECTOR, ".cut-end-kind")).select_by_value("condition")
    fill(browser, ".cut-time", max_time, row)
    Select(row.find_element(By.CSS_SELECTOR, ".cut-condition")).select_by_value(condition)
    if component:
        fill(browser, ".cut-component", component, row)
    fill(browser, ".cut-value", value, row)


def cut_rows(browser):
    return browser.find_elements(By.CSS_SELECTOR, "#cuts tbody tr")


def wait_for_state(browser, states, timeout=120, which="#progress-state"):
    WebDriverWait(browser, timeout).until(
        lambda b: b.find_element(By.CSS_SELECTOR, which).get_attribute("data-state") in states)
    return browser.find_element(By.CSS_SELECTOR, which).get_attribute("data-state")


def page_table(browser, css):
    head = [th.text for th in browser.find_elements(By.CSS_SELECTOR, f"{css} thead th")]
    rows = [[td.get_attribute("data-value") for td in tr.find_elements(By.TAG_NAME, "td")]
            for tr in browser.find_elements(By.CSS_SELECTOR, f"{css} tbody tr")]
    return head, rows


@pytest.fixture(scope="module")
def package_plan(program):
    """The same plan through the package: the default column and charge, heads at reflux
    ratio 19 until the head reaches 78.5 °C, then the heart at 45 g/min into a fresh receiver
    until component 3 falls below 70 % in it; run with its profile table."""
    template = batchrect.read_task(SOURCE / "examples" / "default")
    cuts = [Cut(top_temperature_reaches(78.5), 600.0, reflux_ratio=19.0, vapour_flow=50.0,
                name="heads"),
            Cut(receiver_below(3, 70.0), 600.0, reflux_flow=45.0, vapour_flow=50.0,
                name="heart")]
    plan = plan_cuts(template, cuts, resolution=0.1, program=program, interval=10.0)
    return batchrect.run(plan.task, program=program, profile=True)


@pytest.fixture(scope="module")
def planned_run(browser, server, screenshots):
    """The page's run of the heads and heart plan: its job id, once its charts are drawn."""
    open_page(browser, server)
    set_up_default_column_and_charge(browser)
    set_cut(browser, cut_rows(browser)[0], "heads", "ratio", 19, "top_temperature_reaches",
            None, 78.5, 600)
    browser.find_element(By.ID, "add-cut").click()
    set_cut(browser, cut_rows(browser)[1], "heart", "flow", 45, "receiver_below", 3, 70, 600)
    assert cut_rows(browser)[1].find_element(By.CSS_SELECTOR, ".cut-fresh").is_selected()
    browser.save_screenshot(str(screenshots / "setup.png"))
    browser.find_element(By.ID, "run").click()
    assert wait_for_state(browser, {"done", "failed", "stopped"}) == "done", \
        browser.find_element(By.ID, "progress-message").text
    WebDriverWait(browser, 20).until(lambda b: all(
        b.find_element(By.ID, f"chart-{w}").get_attribute("data-drawn") == "1"
        for w in ("receiver", "cube", "vapour", "temperature", "profile")))
    browser.execute_script("document.getElementById('result').scrollIntoView()")
    browser.save_screenshot(str(screenshots / "results.png"))
    browser.execute_script("document.getElementById('cut-report').scrollIntoView()")
    browser.save_screenshot(str(screenshots / "cut-report.png"))
    return browser.find_element(By.ID, "result").get_attribute("data-job")


def same_cell(page: str, expected) -> bool:
    """A cell of the page's table against the package's value: text as it is, a number as
    the number it reads (an empty cell for NaN)."""
    if isinstance(expected, str):
        return page == expected
    expected = float(expected)
    if math.isnan(expected):
        return page == ""
    return float(page) == expected


def test_cut_report_on_the_page_is_the_packages(planned_run, browser, package_plan):
    head, rows = page_table(browser, "#cut-report")
    result = package_plan
    if hasattr(result, "cuts"):
        frame = result.cuts()
        assert head == [str(c) for c in frame.columns]
        expected = [list(row) for row in frame.itertuples(index=False)]
        assert [row[0] for row in expected] == ["heads", "heart", "residue"]
    else:
        expected = [[name, s.time, s.receiver, s.top_temperature] + list(s.receiver_percent)
                    for name, s in zip(["heads", "heart"], result.final_states)]
    assert len(rows) == len(expected)
    for got, want in zip(rows, expected):
        assert len(got) == len(want) and all(map(same_cell, got, want)), (got, want)
    assert browser.find_element(By.ID, "progress-state").text == "done"


def test_profile_at_a_chosen_time(planned_run, browser, package_plan):
    # First the heads' end, then the record nearest 100 min typed in.
    table = browser.find_element(By.ID, "profile-table")
    heads_end = package_plan.final_states[0].time
    WebDriverWait(browser, 20).until(lambda b: table.get_attribute("data-time") != "")
    assert float(table.get_attribute("data-time")) == package_plan.profile(heads_end).time
    box = browser.find_element(By.ID, "profile-time")
    box.clear()
    box.send_keys("100\t")
    expected = package_plan.profile(100.0)
    WebDriverWait(browser, 20).until(
        lambda b: table.get_attribute("data-time") == str(expected.time).removesuffix(".0"))
    _, rows = page_table(browser, "#profile-table")
    assert [r[0] for r in rows] == ["cube", "tray 1", "tray 2", "tray 3", "tray 4"]
    for row, t, liquid in zip(rows, expected.temperature, expected.liquid_percent):
        assert [float(x) for x in row[1:]] == [t, *liquid]


def test_download_is_what_the_program_alone_makes(planned_run, server, tmp_path, program):
    link = f"{server.url}/jobs/{planned_run}/folder.zip"
    data = urllib.request.urlopen(link, timeout=30).read()
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        files = {name: z.read(name) for name in z.namelist()}
    (tmp_path / "task06.txt").write_bytes(files["task06.txt"])
    (tmp_path / "conc1.txt").write_bytes(files["conc1.txt"])
    subprocess.run([program, "task06.txt"], cwd=tmp_path, check=True, capture_output=True)
    for name in OUTPUTS:
        assert (tmp_path / name).read_bytes() == files[name], name
    table = urllib.request.urlopen(f"{server.url}/jobs/{planned_run}/table.csv", timeout=30).read()
    assert table == files["batchrect-run-table.csv"]
    for which, fmt, magic in (("receiver", "png", b"\x89PNG"), ("cube", "svg", b"<?xml")):
        figure = urllib.request.urlopen(f"{server.url}/jobs/{planned_run}/{which}.{fmt}").read()
        assert figure.startswith(magic)


def test_field_problems_shown_before_a_run(browser, server, screenshots):
    open_page(browser, server)

    def error_of(field):
        return browser.find_element(By.CSS_SELECTOR, f'[data-error-for="{field}"]')

    fill(browser, "#pct3", 38)
    total = browser.find_element(By.ID, "percent-sum")
    assert total.text == "98.0000 %" and "bad" in total.get_attribute("class")
    browser.find_element(By.ID, "check").click()
    WebDriverWait(browser, 20).until(lambda b: "add up to 98" in error_of("charge.sum").text)
    browser.save_screenshot(str(screenshots / "field-error.png"))
    fill(browser, "#pct3", 40)
    fill(browser, ".cut-reflux", 55)  # above the vapour's 50 g/min
    browser.find_element(By.ID, "check").click()
    WebDriverWait(browser, 20).until(lambda b: "above the vapour flow" in error_of("cuts.0.reflux").text)
    assert error_of("charge.sum").text == ""
    assert "invalid" in browser.find_element(By.CSS_SELECTOR, ".cut-reflux").get_attribute("class")
    jobs = len(server.app.extensions["batchrect"].all())
    browser.find_element(By.ID, "run").click()  # refused: nothing starts
    WebDriverWait(browser, 20).until(lambda b: "problem(s)" in b.find_element(By.ID, "check-state").text)
    assert browser.find_element(By.ID, "setup").is_displayed()
    assert len(server.app.extensions["batchrect"].all()) == jobs


@pytest.mark.parametrize("end_kind", ["time", "condition"])
def test_stop_ends_the_program_cleanly(browser, server, screenshots, end_kind):
    # A tall column with a record every minute: long enough to be stopped while it runs,
    # in the plan's own run (a cut ending by time) or in a cut's search (on a condition).
    open_page(browser, server)
    fill(browser, "#stages", 99)
    fill(browser, "#hold_up", 2)
    fill(browser, "#interval", 1)
    row = cut_rows(browser)[0]
    fill(browser, ".cut-time", 2400, row)
    fill(browser, ".cut-reflux", 49, row)
    if end_kind == "condition":
        Select(row.find_element(By.CSS_SELECTOR, ".cut-end-kind")).select_by_value("condition")
        fill(browser, ".cut-value", 150, row)  # the head never gets so hot
    browser.find_element(By.ID, "run").click()
    WebDriverWait(browser, 30).until(
        lambda b: len(b.find_elements(By.CSS_SELECTOR, "#progress-rows tbody tr")) > 3)
    if end_kind == "time":
        browser.save_screenshot(str(screenshots / "running.png"))
    browser.find_element(By.ID, "stop").click()
    assert wait_for_state(browser, {"done", "failed", "stopped"}, timeout=30) == "stopped"
    job = server.app.extensions["batchrect"].all()[-1]
    assert job.message == "stopped from the page"
    pid, folder = job._programs()[-1]
    with pytest.raises(ProcessLookupError):
        os.kill(pid, 0)
    if end_kind == "time":  # the plan's run folder is kept: its table ends with a whole row
        table = (folder / "batchrect-run-table.csv").read_text()
        assert table.endswith("\n") and len(table.splitlines()) > 3


def test_compare_shows_each_value_side_by_side(browser, server, screenshots, program):
    # The default example at three reflux flows of its one cut: the receiver's 600 min at
    # 5, 2.5 and 7.5 g/min of distillate.
    open_page(browser, server)
    browser.find_element(By.ID, "tab-compare").click()
    Select(browser.find_element(By.ID, "compare-variable")).select_by_value("reflux")
    fill(browser, "#compare-values", "45, 47.5, 42.5")
    browser.find_element(By.ID, "compare-run").click()
    assert wait_for_state(browser, {"done", "failed", "stopped"}, which="#compare-state") == "done"
    WebDriverWait(browser, 20).until(lambda b: all(
        b.find_element(By.ID, f"compare-chart-{k}").get_attribute("data-drawn") == "1"
        for k in range(3)))
    browser.save_screenshot(str(screenshots / "compare.png"))
    head, rows = page_table(browser, "#compare-report")
    # Each value's cut report (its cut, then the residue), the value in front.
    task = batchrect.read_task(SOURCE / "examples" / "default")
    task.calculations[0].name = "whole batch"
    expected = []
    for reflux in (45.0, 47.5, 42.5):
        task.calculations[0].reflux_flow = reflux
        frame = batchrect.run(task, program=program).cuts()
        expected += [[reflux, *row] for row in frame.itertuples(index=False)]
    assert head == ["reflux", *map(str, frame.columns)]
    assert len(rows) == len(expected) == 6
    for got, want in zip(rows, expected):
        assert all(map(same_cell, got, want)), (got, want)
