"""Running the program from Python: the series equal the console's records, the final states
the output files, and a failed run raises RunError with the console's message."""

import os
import re
import subprocess
import time

import numpy as np
import pytest

import batchrect
from batchrect.result import TABLE_FILE_NAME
from conftest import SOURCE, long_task
from record_fields import e_field, f_field

DEFAULT = SOURCE / "examples" / "default"

RECORD = re.compile(r"^ +(-?\d+\.\d{2}) +(-?\d+\.\d{4}) +(-?\d+\.\d{4}) +(-?\d+\.\d{2}) +(\d+)$")


def console_blocks(console: str):
    """(amounts record, cube, receiver, vapour records) of every interval, in order."""
    lines = console.split("\n")
    return [(lines[k], lines[k + 1], lines[k + 2], lines[k + 3])
            for k in range(len(lines)) if RECORD.match(lines[k])]


def composition_record(values) -> str:
    return "  " + "".join(" " + e_field(v) + " " for v in values)


def test_default_example_series_is_its_console(default_run):
    r = default_run
    assert r.status == 0 and len(r.series) == 1
    s = r[1]
    blocks = console_blocks(r.console)
    intervals = s.intervals
    assert len(intervals) == len(blocks) == 60
    for k, (amounts, cube, receiver, vapour) in enumerate(blocks):
        expected = ("  " + f_field(intervals.time[k], 10, 2)
                    + "   " + f_field(intervals.cube[k], 10, 4)
                    + "    " + f_field(intervals.receiver[k], 10, 4) + "    "
                    + f_field(intervals.top_temperature[k], 8, 2) + "    1")
        assert amounts == expected
        assert cube.rstrip() == composition_record(intervals.cube_percent[k]).rstrip()
        assert receiver.rstrip() == composition_record(intervals.receiver_percent[k]).rstrip()
        assert vapour.rstrip() == composition_record(intervals.vapour_percent[k]).rstrip()
    # Intervals of 10 min from 0, and the final state at 600 min.
    np.testing.assert_array_equal(intervals.time, np.arange(60) * 10.0)
    assert s.time[-1] == 600.0 and s.is_final[-1] and s.is_final.sum() == 1


def test_final_state_is_the_output_file_and_the_final_row(default_run):
    state, row = default_run.final, default_run[1].final_row
    # 4952 g after filling four trays of 12 g; 5 g/min for 600 min into the receiver.
    assert state.cube == 1952.0 and state.receiver == pytest.approx(3000.0, abs=1e-4)
    assert state.time == 600.0 and state.hold_up == 12.0
    assert state.percentages.shape == (6, 10) and state.temperatures.shape == (5,)
    assert np.float32(row["cube_g"]) == np.float32(state.cube)
    assert f_field(row["top_tray_temperature_c"], 8, 2).strip() == f"{state.top_temperature:.2f}"
    assert f_field(row["cube_temperature_c"], 8, 2).strip() == f"{state.temperatures[0]:.2f}"
    for i in range(10):
        assert e_field(row[f"receiver_mass_pct_{i + 1}"]) == e_field(state.receiver_percent[i])
    # Every stage's percentages add up to 100 within what a continuation accepts.
    assert np.all(np.abs(state.percentages.sum(axis=1) / 100.0 - 1.0) < 1e-5)


def test_to_pandas_holds_every_row(default_run):
    pandas = pytest.importorskip("pandas")
    df = default_run.to_pandas()
    assert isinstance(df, pandas.DataFrame)
    assert list(df.columns.drop("cut")) == batchrect.result.TABLE_COLUMNS
    assert list(df["cut"].unique()) == [""]  # the default task names no calculation
    assert len(df) == 61 and list(df["kind"].unique()) == ["interval", "final"]
    assert df["receiver_mass_pct_3"].iloc[-1] == default_run[1].receiver_percent[-1, 2]


def test_run_with_a_varied_reflux_in_memory(program):
    task = batchrect.read_task(SOURCE / "examples" / "default")
    task.calculations[0] = task.calculations[0].with_(reflux_flow=40.0, final_time=300.0,
                                                      intervals=30)
    r = batchrect.run(task, program=program)
    assert r.folder is None and r.status == 0
    assert r.final.receiver == pytest.approx(10.0 * 300.0, abs=1e-3)
    assert r.task.calculations[0].reflux_flow == 40.0


def cube_runs_dry_in_the_second_calculation():
    task = batchrect.read_task(SOURCE / "examples" / "default")
    first = task.calculations[0].with_(final_time=100.0, intervals=10)
    second = first.with_(fresh_start=False, conc_in="conc2.txt", conc_out="conc3.txt",
                         final_time=900.0, intervals=30)
    task.calculations = [first, second]
    return task


def test_failed_run_raises_run_error_with_the_rows_computed(program, tmp_path):
    task = cube_runs_dry_in_the_second_calculation()
    with pytest.raises(batchrect.RunError) as e:
        batchrect.run(task, workdir=tmp_path, program=program)
    err = e.value
    assert err.status == 1
    # 5 g/min for 900 min would draw 4500 g of the 4452 g left: error 6.
    assert err.message.splitlines() == [
        "AFTER A TIME    900.000000000000",
        "THE QUANTITY IN THE CUBE WILL BE LESS THAN ZERO",
        "PROGRAM ABORTED ERROR 6"]
    assert "ERROR 6" in str(err) and err.folder == tmp_path
    assert [s.calculation for s in err.result.series] == [1]
    assert len(err.result[1]) == 11 and err.result[1].is_final[-1]
    # Validation with the files knows it beforehand.
    with pytest.raises(batchrect.TaskError, match=r"calculations\[1\]\.final_time"):
        task.validate()


def test_what_the_programs_check_refuses_is_refused_before_running(program, tmp_path):
    folder = tmp_path / "bad"
    folder.mkdir()
    (folder / "task06.txt").write_bytes((DEFAULT / "task06.txt").read_bytes())
    # A value that is not a number: where it is, and the variable.
    (folder / "conc1.txt").write_text("5000.0\n2.0 x 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n")
    with pytest.raises(batchrect.FreeFormError) as e:
        batchrect.run(folder, workdir=tmp_path / "r", program=program)
    err = e.value
    assert (err.file, err.line, err.column, err.variable) == ("conc1.txt", 2, 5, "CONC(2) of stage 1")
    assert str(err).startswith('conc1.txt, line 2, column 5: CONC(2) of stage 1: cannot read "x"')
    assert not (tmp_path / "r" / "rep.txt").exists()    # nothing ran
    # A negative percentage (and a sum of 98): the warning rides along with error 7.
    (folder / "conc1.txt").write_text("5000.0\n-2.0 5.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n")
    with pytest.raises(batchrect.TaskError) as e:
        batchrect.run(folder, program=program)
    assert (e.value.field, e.value.number, e.value.variable) == \
        ("calculations[0].conc_in", 7, "CONC")
    assert [p.severity for p in e.value.problems] == ["warning", "error"]
    # A charge that is nowhere.
    task = batchrect.read_task(DEFAULT)
    task.calculations[0].conc_in = "nothere.txt"
    with pytest.raises(batchrect.TaskError, match=r"calculations\[0\]\.conc_in: .*'nothere.txt'"):
        batchrect.run(task, program=program)


def test_run_error_holds_the_located_reading_error_and_the_warnings(tmp_path):
    exe = fake_program(tmp_path, "echo 'warning: conc5.txt:2: stage 1 has a negative mass "
                                 "percentage' >&2; echo 'conc5.txt:2:5: CONC(2) of stage 1 "
                                 "(real): cannot read \"x\"' >&2; echo ' severe: input conversion "
                                 "error, unit 7, file conc5.txt'; exit 1")
    with pytest.raises(batchrect.RunError) as e:
        batchrect.run(DEFAULT, program=exe)
    assert e.value.message == "severe: input conversion error, unit 7, file conc5.txt"
    assert e.value.location == 'conc5.txt:2:5: CONC(2) of stage 1 (real): cannot read "x"'
    assert e.value.location in str(e.value) and e.value.status == 1
    assert e.value.warnings == ["warning: conc5.txt:2: stage 1 has a negative mass percentage"]


def test_the_programs_own_check(program, tmp_path):
    assert batchrect.check(SOURCE / "examples" / "default", program=program) == []
    task = batchrect.read_task(SOURCE / "examples" / "default")
    task.inputs["conc1.txt"] = batchrect.Charge(5000.0, np.array([10.0] * 9 + [8.0]))
    problems = batchrect.check(task, program=program)
    assert len(problems) == 1 and problems[0].startswith("conc1.txt:2: ") and "98" in problems[0]
    p = problems[0]
    assert isinstance(p, batchrect.Problem) and (p.error, p.severity, p.field) == \
        (7, "error", "calculations[0].conc_in")


def test_broken_task_file_is_refused_before_running(tmp_path, program):
    (tmp_path / "task06.txt").write_text("5 12.0 1 0 T\n600.0 60.5 T\n")
    with pytest.raises(batchrect.FreeFormError) as e:
        batchrect.run(tmp_path, program=program)
    assert e.value.line == 2 and "whole number" in str(e.value)


def test_a_killed_run_leaves_the_whole_runs_first_rows_each_complete(program, tmp_path):
    import shutil
    import signal
    import subprocess
    import time
    task = long_task(20)
    whole = batchrect.run(task, workdir=tmp_path / "whole", program=program)
    whole_rows = (whole.folder / TABLE_FILE_NAME).read_text().splitlines(keepends=True)
    folder = tmp_path / "killed"
    folder.mkdir()
    for name in ("task06.txt", "conc1.txt"):
        shutil.copy(whole.folder / name, folder / name)
    proc = subprocess.Popen([program, "--csv", "run.csv"], cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    table = folder / "run.csv"
    # Killed as soon as the heading and a first row have gone through to the file.
    while proc.poll() is None and (not table.exists() or table.read_bytes().count(b"\n") < 2):
        time.sleep(0.001)
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    assert proc.returncode == -signal.SIGKILL, "the run ended before it could be killed"
    text = table.read_text()
    assert text.endswith("\n")
    rows = text.splitlines(keepends=True)
    assert 2 <= len(rows) < len(whole_rows)
    assert rows == whole_rows[:len(rows)]
    assert sum(len(s) for s in batchrect.read_table(table)) == len(rows) - 1


def test_program_is_found_from_the_environment(monkeypatch, program):
    monkeypatch.setenv("BATCHRECT_PROGRAM", program)
    assert batchrect.find_program() == program
    assert batchrect.find_program("/x/batchrect") == "/x/batchrect"


def fake_program(tmp_path, script: str) -> str:
    """A stand-in for the program: a shell script, whose check finds nothing."""
    exe = tmp_path / "fake-batchrect"
    exe.write_text("#!/bin/sh\n"
                   "[ \"$1\" = --check ] && { echo '{\"problems\": []}'; exit 0; }\n" + script + "\n")
    exe.chmod(0o755)
    return str(exe)


@pytest.mark.parametrize("script", [
    "exit 0",                                        # nothing at all
    "echo ' BATCH RECTIFICATION OF A TEN-COMPONENT MIXTURE'",   # began, never ended
])
def test_status_zero_without_the_normal_end_records_is_a_run_error(tmp_path, script):
    with pytest.raises(batchrect.RunError, match="normal end records") as e:
        batchrect.run(DEFAULT, program=fake_program(tmp_path, script))
    assert e.value.status == 0


def test_a_run_out_of_time_is_asked_to_stop_and_gives_its_rows(program, tmp_path):
    with pytest.raises(batchrect.RunTimeout) as e:
        batchrect.run(long_task(), workdir=tmp_path / "r", program=program, timeout=0.3)
    err = e.value
    assert err.status == 143 and err.timeout == 0.3
    # Stopped cleanly: whole records, and a final state only for calculations that ended.
    done = err.result.series
    assert done and all(s.is_final[-1] for s in done[:-1])
    finished = {s.calculation for s in done if s.is_final.any()}
    assert [n for n, st in enumerate(err.result.final_states, 1) if st is not None] == \
           sorted(finished)[-1:]   # one file conc2.txt, the last finished calculation's


def test_a_run_that_ignores_the_request_to_stop_is_killed(tmp_path, monkeypatch):
    monkeypatch.setattr(batchrect.runner, "GRACE_SECONDS", 0.2)
    exe = fake_program(tmp_path, "trap '' TERM; while :; do :; done")
    with pytest.raises(batchrect.RunTimeout) as e:
        batchrect.run(DEFAULT, program=exe, timeout=0.2)
    assert e.value.status == -9



def test_the_time_limit_counts_from_the_start_of_the_program(tmp_path, monkeypatch):
    # A program that ends while the waiting thread is held up elsewhere (a loaded machine)
    # has still run past its time when the wait begins after the limit.
    started = subprocess.Popen

    class HeldUp(started):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            time.sleep(0.3)

    monkeypatch.setattr(subprocess, "Popen", HeldUp)
    with pytest.raises(batchrect.RunTimeout, match="more than 0.1 s"):
        batchrect.run(DEFAULT, program=fake_program(tmp_path, "exit 0"), timeout=0.1)

@pytest.mark.parametrize("timeout", [0, -1.0, float("nan"), float("inf"), "5", True])
def test_a_timeout_that_is_no_time_is_refused_naming_it(program, timeout):
    with pytest.raises(batchrect.TaskError, match="timeout"):
        batchrect.run(DEFAULT, program=program, timeout=timeout)


def test_a_final_state_is_the_runs_own(program, tmp_path):
    task = batchrect.read_task(DEFAULT)
    first = task.calculations[0].with_(final_time=100.0, intervals=10, conc_out="cut.txt")
    # The same file under another spelling: the second calculation replaces the first's state.
    second = first.with_(final_time=200.0, intervals=20, conc_out="./cut.txt")
    task.calculations = [first, second]
    r = batchrect.run(task, workdir=tmp_path / "r", program=program)
    assert r.final_states[0] is None and r.final_states[1].time == 200.0
    assert batchrect.Result.from_folder(tmp_path / "r").final_states[1].time == 200.0
    # A state file older than the run folder's run is an earlier run's.
    os.utime(tmp_path / "r" / "cut.txt", (0, 0))
    assert batchrect.Result.from_folder(tmp_path / "r").final_states == [None, None]
    # A later run stopped before its final row: the folder's state file is the earlier run's.
    os.utime(tmp_path / "r" / "cut.txt")
    table = tmp_path / "r" / batchrect.result.TABLE_FILE_NAME
    rows = table.read_text().splitlines(keepends=True)
    table.write_text("".join(row for row in rows if ",final," not in row))
    again = batchrect.Result.from_folder(tmp_path / "r")
    assert again.final_states == [None, None]


def test_a_check_that_says_nothing_is_no_check(tmp_path):
    exe = tmp_path / "mute"
    exe.write_text("#!/bin/sh\nexit 0\n")
    exe.chmod(0o755)
    with pytest.raises(batchrect.RunError, match="no check"):
        batchrect.check(DEFAULT, program=str(exe))


def test_an_interrupt_stops_the_program_and_is_passed_on(program, tmp_path):
    import signal
    import threading
    import time
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        batchrect.run(long_task(), workdir=tmp_path / "r", program=program)
    # At once: the whole task is minutes of work; a loaded host may take seconds to stop it.
    assert time.monotonic() - start < 10.0
    # The program has ended, after whole records: its table stays as it is.
    table = tmp_path / "r" / batchrect.result.TABLE_FILE_NAME
    size = table.stat().st_size
    time.sleep(0.3)
    assert table.stat().st_size == size and len(batchrect.read_table(table)) < 40
