"""The server's jobs: no more running at once than it is set up for, the rest waiting their
turn; a job stopped before its turn never starts; a job's failure is its message."""

import threading
import time

import pytest

pytest.importorskip("flask", reason="no Flask (python3-flask): the web application is not tested")
from batchrect.errors import TaskError  # noqa: E402
from batchrect.web.jobs import Jobs  # noqa: E402


def wait_for(condition, seconds=10.0):
    end = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < end, "timed out"
        time.sleep(0.01)


def test_jobs_wait_their_turn_and_end_with_their_state(tmp_path):
    jobs = Jobs(tmp_path, "/bin/true", at_once=1)
    release = threading.Event()
    first = jobs.submit("plan", "first", lambda job: release.wait(10) and "done")
    second = jobs.submit("plan", "second", lambda job: "second's output")
    third = jobs.submit("plan", "third", lambda job: "never")
    failing = jobs.submit("plan", "failing", lambda job: (_ for _ in ()).throw(
        TaskError("stages", "1: the column needs the cube and 1 ... 97 trays")))
    wait_for(lambda: first.state == "running")
    assert (second.state, third.state) == ("waiting", "waiting")
    third.stop()
    release.set()
    wait_for(lambda: all(j.finished for j in (first, second, third, failing)))
    assert (first.state, first.output) == ("done", "done")
    assert (second.state, second.output) == ("done", "second's output")
    assert (third.state, third.output) == ("stopped", None)
    assert failing.state == "failed" and failing.message.startswith("stages: 1: the column")
    assert len({j.folder for j in jobs.all()}) == 4
    assert all(j.folder.parent == tmp_path for j in jobs.all())
