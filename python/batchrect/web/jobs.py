"""Runs the server owns: each in a folder of its own under the server's run folder, at most a
set number at once, each with its progress and a way to stop it.

Every program a job starts goes through the job's launcher, a small shell script that notes
the program's process and folder in the job's folder and then becomes the program. So the
server sees the table of whichever run of the job is going (a run of a cut search or the
plan's own run) and can stop it: a stop asks the running program to end (SIGTERM, after which
it closes its files and ends with status 143) and keeps the job from starting another.
"""

from __future__ import annotations

import csv
from dataclasses import dataclass, field
import io
import os
from pathlib import Path
import shlex
import signal
import threading
import time
import traceback
import uuid
import sys

from ..errors import Error
from ..runner import Stopped
from ..result import TABLE_FILE_NAME

__all__ = ["Job", "Jobs", "StopRequested"]

_PROGRAMS = "programs"   # "pid folder" of every program the job started, one a line
_STOP = "stop"           # present once the job is to stop
PROGRESS_ROWS = 200      # rows of the running table sent with the progress


class StopRequested(Exception):
    """The job was stopped from the page."""


@dataclass
class Job:
    """One run (a plan) or one comparison (a plan at several values) of the server."""

    id: str
    kind: str
    folder: Path
    title: str = ""
    state: str = "waiting"          # waiting, running, done, failed, stopped
    phase: str = "waiting for a free place"
    message: str = ""
    started: float = field(default_factory=time.time)
    ended: float | None = None
    output: object = None           # what the job's work returned
    runs: int = 0                   # programs started so far
    horizon: float | None = None    # process time (min) at which the run going on ends
    stopped: threading.Event = field(default_factory=threading.Event)

    @property
    def launcher(self) -> Path:
        return self.folder / "launch"

    @property
    def finished(self) -> bool:
        return self.state in ("done", "failed", "stopped")

    @property
    def stopping(self) -> bool:
        return (self.folder / _STOP).exists()

    def stop(self) -> None:
        """Stops the job: the running program is asked to end, no further one starts."""
        (self.folder / _STOP).touch()
        self.stopped.set()
        for pid, _ in self._programs():
            if _is_our_child(pid):
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass

    def _programs(self) -> list[tuple[int, Path]]:
        try:
            text = (self.folder / _PROGRAMS).read_text()
        except FileNotFoundError:
            return []
        out = []
        for line in text.splitlines():
            pid, _, where = line.partition(" ")
            if pid.isdigit() and where:
                out.append((int(pid), Path(where)))
        return out

    def progress(self) -> dict:
        """The job's state and the rows of the table of its latest run."""
        programs = self._programs()
        header: list[str] = []
        rows: list[list[str]] = []
        if programs:
            header, rows = _table_tail(programs[-1][1] / TABLE_FILE_NAME)
        return {"id": self.id, "kind": self.kind, "title": self.title, "state": self.state,
                "phase": self.phase, "message": self.message, "runs": len(programs),
                "seconds": round((self.ended or time.time()) - self.started, 1),
                "horizon": self.horizon,
                "header": header, "rows": rows}


def _is_our_child(pid: int) -> bool:
    """Whether process ``pid`` is one this server started (not a process that took the number
    of one that ended)."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return not Path("/proc/self").exists()  # no /proc: nothing to check against
    fields = stat.rsplit(")", 1)[-1].split()
    return len(fields) > 1 and fields[1] == str(os.getpid())


def _table_tail(path: Path) -> tuple[list[str], list[list[str]]]:
    """The header and the last whole rows of a table being written: its columns of
    calculation, kind, time, amounts and temperatures."""
    try:
        text = path.read_text(errors="replace")
    except OSError:
        return [], []
    lines = list(csv.reader(io.StringIO(text)))
    if not lines:
        return [], []
    header = lines[0]
    whole = [r for r in lines[1:] if len(r) == len(header)]
    if text and not text.endswith("\n") and whole and lines[-1] is whole[-1]:
        whole.pop()  # the row being written
    # The columns before the compositions (whose names end in the component's number).
    shown = [k for k, name in enumerate(header) if not name[-1:].isdigit()]
    return [header[k] for k in shown], [[r[k] for k in shown] for r in whole[-PROGRESS_ROWS:]]


class Jobs:
    """The server's jobs: their folders under ``root``, at most ``at_once`` running."""

    def __init__(self, root: Path, program: str, at_once: int = 2):
        self.root = Path(root)
        self.program = program
        self._slots = threading.BoundedSemaphore(at_once)
        self._lock = threading.Lock()
        self._jobs: dict[str, Job] = {}
        self.at_once = at_once

    def get(self, job_id: str) -> Job | None:
        with self._lock:
            return self._jobs.get(job_id)

    def all(self) -> list[Job]:
        with self._lock:
            return list(self._jobs.values())

    def submit(self, kind: str, title: str, work) -> Job:
        """Starts ``work(job)`` on a thread of its own once a place is free; what it returns
        becomes ``job.output``. A package error ends the job with its message."""
        job_id = uuid.uuid4().hex[:12]
        folder = self.root / job_id
        folder.mkdir(parents=True)
        job = Job(id=job_id, kind=kind, folder=folder, title=title)
        job.launcher.write_text(
            "#!/bin/sh\n"
            f"echo \"$$ $PWD\" >> {shlex.quote(str(folder / _PROGRAMS))}\n"
            f"[ -e {shlex.quote(str(folder / _STOP))} ] && exit 143\n"
            f"exec {shlex.quote(self.program)} \"$@\"\n")
        job.launcher.chmod(0o755)
        with self._lock:
            self._jobs[job_id] = job
        threading.Thread(target=self._run, args=(job, work), daemon=True,
                         name=f"job-{job_id}").start()
        return job

    def _run(self, job: Job, work) -> None:
        with self._slots:
            if job.stopping:
                job.state, job.phase, job.ended = "stopped", "stopped before it began", time.time()
                return
            job.state, job.phase, job.started = "running", "starting", time.time()
            try:
                job.output = work(job)
                job.state, job.phase = "done", "done"
            except (Error, ValueError, OSError, StopRequested, Stopped) as e:
                if job.stopping:
                    job.state, job.phase, job.message = "stopped", "stopped", "stopped from the page"
                else:
                    job.state, job.phase, job.message = "failed", "failed", str(e)
            except Exception as e:  # a fault of the server's own: said, never left hanging
                traceback.print_exc(file=sys.stderr)
                job.state, job.phase = "failed", "failed"
                job.message = f"the server failed: {type(e).__name__}: {e}"
            finally:
                job.ended = time.time()
                job.runs = len(job._programs())
