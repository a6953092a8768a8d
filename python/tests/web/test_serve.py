"""``python3 -m batchrect serve``: prints its address and serves there, ends on Ctrl-C with its
temporary run folder removed; a run folder that holds something else is refused."""

import os
from pathlib import Path
import re
import signal
import subprocess
import sys
import urllib.request

import pytest

pytest.importorskip("flask", reason="no Flask (python3-flask): the web application is not tested")

PYTHON_DIR = Path(__file__).resolve().parents[2]


def serve(*args):
    env = {**os.environ, "PYTHONPATH": str(PYTHON_DIR)}
    return subprocess.Popen([sys.executable, "-m", "batchrect", "serve", *args], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


@pytest.mark.parametrize("stop", [signal.SIGINT, signal.SIGTERM])
def test_serves_at_the_address_it_prints_until_interrupted(program, stop):
    proc = serve("--program", program)
    try:
        line = proc.stdout.readline()
        m = re.match(r"batchrect: serving on (http://127\.0\.0\.1:\d+/) \(runs in (.+)\); "
                     r"Ctrl-C stops$", line.rstrip("\n"))
        assert m, line
        page = urllib.request.urlopen(m.group(1), timeout=30).read().decode()
        assert "Plan of cuts" in page
        assert Path(m.group(2)).is_dir()
    finally:
        proc.send_signal(stop)
        out, err = proc.communicate(timeout=30)
    assert proc.returncode == 0, err
    assert not Path(m.group(2)).exists()


def test_a_run_folder_not_its_own_is_refused(program, tmp_path):
    (tmp_path / "notes.txt").write_text("mine")
    proc = serve("--program", program, "--runs", str(tmp_path))
    out, err = proc.communicate(timeout=30)
    assert proc.returncode == 1 and "must be new or empty" in err and out == ""
    assert (tmp_path / "notes.txt").read_text() == "mine"
