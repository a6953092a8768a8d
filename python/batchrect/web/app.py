"""The web application: the set-up, run and compare pages over the package's API.

Every request names a job by the id the server gave it and a task folder by the name the
server listed; no path from the browser is ever opened.
"""

from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path
import re
import uuid

from flask import Flask, abort, jsonify, render_template, request, send_file, Response
from flask.json.provider import DefaultJSONProvider

from ..errors import Error
from ..runner import check
from ..task import TASK_FILE_NAME, read_task
from ..result import TABLE_FILE_NAME
from . import plan_form, results, work
from .guard import allowed_hosts, install_guard
from .jobs import Jobs

__all__ = ["Settings", "create_app", "CHART_JS"]

CHART_JS = Path("/usr/share/javascript/chart.js/chart.min.js")  # Debian's libjs-chart.js
_SAFE_NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]{0,19}")


@dataclass
class Settings:
    """What a server is set up with.

    Attributes
    ----------
    runs : pathlib.Path
        The server's own run folder: every job runs in a folder of its own inside it.
    program : str
        The batchrect program the jobs run.
    folder : pathlib.Path or None
        The folder whose task folders (itself and its sub-folders holding ``task06.txt``)
        the set-up page offers to open; None offers none.
    host : str
        The address the server is bound to (default the loopback).
    port : int
        Its port; 0 takes a free one (``serve`` sets the one taken).
    at_once : int
        Jobs running at once; later ones wait their turn.
    max_upload : int
        The largest request the server takes (bytes): an uploaded charge or task.
    chart_js : pathlib.Path or None
        The charting library the pages draw with (Debian's libjs-chart.js); where it is
        missing, or None, the pages show the package's own figures.
    hosts : set
        The Host headers (``name:port``) a request may carry; any other is refused, so
        that no other site's page can reach the server. ``serve`` sets them from ``host``
        and ``port``.
    """

    runs: Path                        #: the server's own run folder
    program: str                      #: the batchrect program
    folder: Path | None = None        #: task folders offered to open
    host: str = "127.0.0.1"
    port: int = 0
    at_once: int = 2                  #: jobs running at once
    max_upload: int = 256 * 1024      #: bytes of one upload
    chart_js: Path | None = CHART_JS  #: the charting library (None: the package's figures)
    hosts: set = field(default_factory=set)


def _task_folders(folder: Path | None) -> dict[str, Path]:
    """The task folders the server offers: FOLDER itself and its sub-folders holding a task."""
    if folder is None:
        return {}
    found = {}
    if (folder / TASK_FILE_NAME).is_file():
        found[folder.name or str(folder)] = folder
    for sub in sorted(p for p in folder.iterdir() if p.is_dir()):
        if (sub / TASK_FILE_NAME).is_file():
            found[sub.name] = sub
    return found


def create_app(settings: Settings) -> Flask:
    """The web application on ``settings``, for a WSGI server of your own (``serve`` starts
    one).

    Parameters
    ----------
    settings : Settings
        The run folder, the program, the hosts it answers to and the rest.

    Returns
    -------
    flask.Flask
        The application; its jobs are ``app.extensions["batchrect"]``.

    Examples
    --------
    >>> app = create_app(Settings(runs=Path("runs"), program=find_program(),
    ...                           hosts={"localhost"}))
    >>> app.test_client().get("/").status_code
    200
    """
    app = Flask(__name__)
    app.config.update(MAX_CONTENT_LENGTH=settings.max_upload, ALLOWED_HOSTS=settings.hosts)
    if isinstance(app.json, DefaultJSONProvider):
        app.json.sort_keys = False   # the pages' tables keep their columns' order
    install_guard(app)
    jobs = Jobs(settings.runs / "jobs", settings.program, settings.at_once)
    app.extensions["batchrect"] = jobs
    charting = settings.chart_js is not None and Path(settings.chart_js).is_file()

    def plan_or_errors(form):
        try:
            return plan_form.parse_plan(form, program=settings.program), None
        except plan_form.FormErrors as e:
            return None, e

    def finished_job(job_id, kind=None):
        job = jobs.get(job_id)
        if job is None or (kind and job.kind != kind):
            abort(404, "no such run")
        if job.state != "done":
            abort(409, f"the run is {job.state}")
        return job

    @app.get("/")
    def index():
        return render_template("index.html", plan=plan_form.DEFAULT_PLAN,
                               conditions={k: v[0] for k, v in plan_form.CONDITIONS.items()},
                               needs_component=[k for k, v in plan_form.CONDITIONS.items() if v[1]],
                               variables=work.COMPARE_VARIABLES, charting=charting,
                               integrators=plan_form.INTEGRATORS,
                               folders=list(_task_folders(settings.folder)),
                               at_once=settings.at_once, max_upload=settings.max_upload)

    @app.get("/favicon.ico")
    def favicon():
        return "", 204

    @app.get("/vendor/chart.js")
    def chart_js():
        if not charting:
            abort(404, "no charting library on this machine")
        return send_file(settings.chart_js, mimetype="text/javascript")

    def checked(form):
        """The plan of the forms, the problems found by field, and the program's check's
        every line (its warnings too)."""
        plan, failed = plan_or_errors(form)
        if failed:
            return None, failed.errors, failed.problems
        return plan, {}, check(plan.task, program=settings.program)

    @app.post("/api/check")
    def check_plan():
        _, errors, lines = checked(request.get_json(silent=True) or {})
        return jsonify({"errors": errors, "problems": lines})

    @app.post("/api/run")
    def start_run():
        plan, errors, lines = checked(request.get_json(silent=True) or {})
        if errors:
            return jsonify({"errors": errors, "problems": lines}), 400
        title = " / ".join(plan.names)
        job = jobs.submit("plan", title, lambda j: work.run_plan(j, plan))
        return jsonify({"job": job.id})

    @app.post("/api/compare")
    def start_comparison():
        body = request.get_json(silent=True) or {}
        form, variable = body.get("plan") or {}, body.get("variable")
        if variable not in work.COMPARE_VARIABLES:
            return jsonify({"errors": {"compare.variable": "choose a variable"}}), 400
        try:
            values = work.finite_values(str(body.get("values", "")))
        except ValueError as e:
            return jsonify({"errors": {"compare.values": str(e)}}), 400
        plans = []
        for value in values:
            plan, failed = plan_or_errors(work.vary(form, variable, value))
            if failed:
                return jsonify({"errors": {"compare.values": f"at {value:g}: {failed}"}}), 400
            plans.append((value, plan))
        title = f"{variable} at {', '.join(f'{v:g}' for v in values)}"
        job = jobs.submit("compare", title, lambda j: work.run_comparison(j, variable, plans))
        return jsonify({"job": job.id})

    @app.get("/api/jobs")
    def list_jobs():
        return jsonify([{"id": j.id, "kind": j.kind, "title": j.title, "state": j.state}
                        for j in jobs.all()])

    @app.get("/api/jobs/<job_id>")
    def job_progress(job_id):
        job = jobs.get(job_id)
        if job is None:
            abort(404, "no such run")
        return jsonify(job.progress())

    @app.post("/api/jobs/<job_id>/stop")
    def stop_job(job_id):
        job = jobs.get(job_id)
        if job is None:
            abort(404, "no such run")
        if not job.finished:
            job.stop()
        return jsonify(job.progress())

    @app.get("/api/jobs/<job_id>/result")
    def job_result(job_id):
        job = finished_job(job_id)
        if job.kind == "compare":
            return jsonify(results.comparison_json(job.output))
        return jsonify(results.plan_json(job.output))

    @app.get("/api/jobs/<job_id>/profile")
    def job_profile(job_id):
        job = finished_job(job_id, "plan")
        time = request.args.get("time", type=float)
        if time is None or time != time or abs(time) == float("inf"):
            abort(400, "time: the process time (min) of the profile")
        try:
            return jsonify(results.profile_json(job.output, time))
        except ValueError as e:  # a run without its profile table
            abort(404, str(e))

    @app.get("/jobs/<job_id>/folder.zip")
    def download_folder(job_id):
        job = finished_job(job_id, "plan")
        return Response(results.folder_zip(job.output.folder), mimetype="application/zip",
                        headers={"Content-Disposition": f"attachment; filename=batch-{job.id}.zip"})

    @app.get("/jobs/<job_id>/table.csv")
    def download_table(job_id):
        job = finished_job(job_id, "plan")
        return send_file(job.output.folder / TABLE_FILE_NAME, mimetype="text/csv",
                         as_attachment=True, download_name=f"batch-{job.id}.csv")

    @app.get("/jobs/<job_id>/<which>.<fmt>")
    def download_figure(job_id, which, fmt):
        job = finished_job(job_id, "plan")
        if which not in results.FIGURES or fmt not in results.FORMATS:
            abort(404, "no such figure")
        return Response(results.figure_bytes(job.output, which, fmt),
                        mimetype=results.FORMATS[fmt])

    @app.get("/api/tasks/<name>")
    def open_task(name):
        folder = _task_folders(settings.folder).get(name)
        if folder is None:
            abort(404, "no such task folder")
        return _plan_of_task_folder(folder)

    @app.post("/api/upload")
    def upload():
        task_file = request.files.get("task")
        if task_file is None:
            abort(400, "no task file")
        folder = settings.runs / "uploads" / uuid.uuid4().hex[:12]
        folder.mkdir(parents=True)
        (folder / TASK_FILE_NAME).write_bytes(task_file.read())
        try:
            task = read_task(folder / TASK_FILE_NAME)
        except (Error, ValueError) as e:
            return jsonify({"errors": {"upload": f"the task file: {e}"}}), 400
        charge_file = request.files.get("charge")
        if charge_file is not None and charge_file.filename:
            name = task.calculations[0].conc_in
            if not _SAFE_NAME.fullmatch(name):
                return jsonify({"errors": {"upload": f"the task names its charge {name!r}: "
                                                     "not a plain file name"}}), 400
            (folder / name).write_bytes(charge_file.read())
        return _plan_of_task_folder(folder)

    def _plan_of_task_folder(folder: Path):
        try:
            task = read_task(folder / TASK_FILE_NAME)
            return jsonify({"plan": plan_form.plan_of_task(task)})
        except (Error, ValueError, OSError) as e:
            return jsonify({"errors": {"upload": str(e)}}), 400

    return app
