"""Studies: results in the order given, the same as single runs, a failed variant in its
place, any executor (threads, processes, a Dask cluster), the progress bar, the command line."""

from concurrent.futures import ProcessPoolExecutor
import io
import os
import signal
import threading
import time
import subprocess
import sys

import numpy as np
import pytest

import batchrect
from batchrect.study import Progress, study
from conftest import SOURCE, long_task


def reflux_sweep():
    task = batchrect.read_task(SOURCE / "examples" / "default")
    variants = []
    for reflux in (44.0, 45.0, 46.0, 47.0, 48.0):
        v = task.copy()
        v.calculations[0] = v.calculations[0].with_(reflux_flow=reflux)
        variants.append(v)
    return variants


def same_result(a, b):
    assert len(a.series) == len(b.series)
    for s, t in zip(a.series, b.series):
        for name in ("time", "cube", "receiver", "top_temperature", "cube_percent",
                     "receiver_percent", "vapour_percent"):
            np.testing.assert_array_equal(getattr(s, name), getattr(t, name))


@pytest.fixture(scope="module")
def singles(program):
    return [batchrect.run(v, program=program) for v in reflux_sweep()]


def test_reflux_sweep_equals_single_runs_in_order(program, singles):
    results = study(reflux_sweep(), jobs=3, program=program, progress=False)
    assert len(results) == 5
    for r, single in zip(results, singles):
        same_result(r, single)
    # More reflux, less distillate: 6, 5, 4, 3, 2 g/min for 600 min.
    assert [round(r.final.receiver) for r in results] == [3600, 3000, 2400, 1800, 1200]


def test_a_failed_variant_takes_its_place(program, singles):
    variants = reflux_sweep()
    variants[2].calculations[0].conc_in = "missing.txt"
    results = study(variants, program=program, progress=False)
    # Refused by the program's check before it runs, naming the field.
    assert isinstance(results[2], batchrect.TaskError)
    assert results[2].field == "calculations[0].conc_in" and "missing.txt" in str(results[2])
    for k in (0, 1, 3, 4):
        same_result(results[k], singles[k])


def test_any_executor_process_pool(program, singles):
    with ProcessPoolExecutor(max_workers=2) as pool:
        results = study(reflux_sweep()[:2], executor=pool, program=program, progress=False)
    for r, single in zip(results, singles):
        same_result(r, single)


# The distribution's tornado under its dask warns of its own use of make_current.
@pytest.mark.filterwarnings("ignore::DeprecationWarning")
def test_a_dask_cluster_runs_the_study(program, singles):
    distributed = pytest.importorskip("distributed", reason="Dask distributed is not installed "
                                                            "(Debian: python3-distributed)")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        results = study(reflux_sweep(), executor=client.get_executor(), program=program,
                        progress=False)
    for r, single in zip(results, singles):
        same_result(r, single)


def test_run_error_comes_back_from_another_process_whole():
    import pickle
    e = batchrect.RunError("PROGRAM ERROR 3", 1, console="c", stderr="s", location="l")
    back = pickle.loads(pickle.dumps(e))
    assert (back.message, back.status, back.console, back.location, str(back)) == \
           (e.message, e.status, e.console, e.location, str(e))


IN_PLACE = ["\rstudy [##.......] 1/4 runs, 0 failed, 0 s",
            "\rstudy [####.....] 2/4 runs, 1 failed, 0 s",
            "\rstudy [######...] 3/4 runs, 1 failed, 0 s",
            "\rstudy [#########] 4/4 runs, 1 failed, 0 s\n"]


class NotebookStream(io.StringIO):
    """Stands for a notebook's standard error, which is no terminal but redraws a line."""


NotebookStream.__module__ = "ipykernel.iostream"


@pytest.mark.parametrize("tty, notebook, expected", [
    (False, True, IN_PLACE),
    (False, False, ["study: 1/4 runs, 0 failed, 0 s", "study: 2/4 runs, 1 failed, 0 s",
             "study: 3/4 runs, 1 failed, 0 s", "study: 4/4 runs, 1 failed, 0 s"]),
    (True, False, IN_PLACE),
])
def test_progress_bar(tty, notebook, expected):
    class Stream(NotebookStream if notebook else io.StringIO):
        def isatty(self):
            return tty
    stream = Stream()
    bar = Progress(4, stream=stream, width=9)
    for failed in (False, True, False, False):
        bar.update(failed)
    text = stream.getvalue()
    assert text == "".join(e if expected is IN_PLACE else e + "\n" for e in expected)


def test_program_options_and_timeout_go_to_every_run(program, singles):
    results = study(reflux_sweep()[:2], program=program, progress=False, args=["--threads", "2"])
    for r, single in zip(results, singles):
        same_result(r, single)
    late = study(reflux_sweep()[:2], program=program, progress=False, timeout=1e-4)
    assert all(isinstance(r, batchrect.RunTimeout) for r in late)


@pytest.mark.parametrize("jobs", [0, -1, 1.5])
def test_jobs_of_fewer_than_one_are_refused(program, jobs):
    with pytest.raises(ValueError, match="jobs: .* give a whole number of 1 or more"):
        study([SOURCE / "examples" / "default"], jobs=jobs, program=program)
    done = subprocess.run([sys.executable, "-m", "batchrect", "study", "x", "--jobs", str(jobs)],
                          cwd=SOURCE / "python", capture_output=True, text=True)
    assert done.returncode == 2
    assert "--jobs" in done.stderr and "not a whole number of 1 or more" in done.stderr


def test_study_command_line(program, tmp_path):
    study_dir = tmp_path / "study"
    for reflux in (45, 47):
        d = study_dir / f"reflux-{reflux}"
        d.mkdir(parents=True)
        (d / "conc1.txt").write_bytes((SOURCE / "examples" / "default" / "conc1.txt").read_bytes())
        text = (SOURCE / "examples" / "default" / "task06.txt").read_text().splitlines()
        text[2] = f"50.0 {reflux}.0 F"
        (d / "task06.txt").write_text("\n".join(text) + "\n")
    (study_dir / "broken").mkdir()
    default_task_file = SOURCE / "examples" / "default" / "task06.txt"
    (study_dir / "broken" / "task06.txt").write_bytes(default_task_file.read_bytes())
    folders = [str(study_dir / n) for n in ("reflux-45", "reflux-47", "broken")]
    done = subprocess.run([sys.executable, "-m", "batchrect", "study", *folders, "--jobs", "2",
                           "--summary", "--program", program, "-o", str(tmp_path / "runs")],
                          cwd=SOURCE / "python", capture_output=True, text=True)
    assert done.returncode == 1
    lines = done.stdout.splitlines()
    assert lines[0].split() == ["reflux-45", "ok"]
    assert lines[1].split() == ["reflux-47", "ok"]
    assert lines[2].startswith("broken     failed: calculations[0].conc_in: ") and \
        "'conc1.txt' neither exists" in lines[2]
    summary = [line.split() for line in lines[4:]]
    assert summary[0][:3] == ["run", "calc", "time"]
    # Final receiver: 5 g/min and 3 g/min for 600 min; 65.27 % component 3 at reflux 45 (README).
    assert summary[1][:5] == ["reflux-45", "1", "600.00", "1952.00", "3000.00"]
    assert summary[1][8] == "65.27"
    assert summary[2][:5] == ["reflux-47", "1", "600.00", "3152.00", "1800.00"]
    assert "3 runs, 2 ok, 1 failed" in done.stderr
    assert (tmp_path / "runs" / "reflux-45" / "conc2.txt").exists()


def test_an_interrupt_stops_the_study_at_once(program, tmp_path):
    # Eight variants of seconds each, two at a time: Ctrl-C after half a second.
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        study([long_task()] * 8, jobs=2, workdir=tmp_path / "s", program=program,
              progress=False)
    # At once: each variant is minutes of work; a loaded host may take seconds to stop them.
    assert time.monotonic() - start < 10.0
    started = sorted((tmp_path / "s").iterdir())
    assert len(started) == 2      # the six queued never began
    tables = [f / batchrect.result.TABLE_FILE_NAME for f in started]
    sizes = [t.stat().st_size for t in tables]
    time.sleep(0.3)
    assert [t.stat().st_size for t in tables] == sizes   # the two programs have ended
    for t in tables:
        assert len(batchrect.read_table(t)) < 40


def test_a_programming_error_is_raised_not_returned(program):
    # Only the package's errors take a variant's place; a variant that is no task at all is
    # the caller's bug.
    with pytest.raises(TypeError):
        study([SOURCE / "examples" / "default", 42], program=program, progress=False)
