"""Starting the web application: a threaded server bound to the loopback by default, on a
free port unless one is given, with a run folder of its own."""

from __future__ import annotations

from pathlib import Path
import shutil
import signal
import sys
import tempfile

from werkzeug.serving import make_server

from .app import CHART_JS, Settings, create_app
from .guard import allowed_hosts

__all__ = ["serve", "make"]

LOOPBACK = ("127.0.0.1", "localhost", "::1")


def make(settings: Settings):
    """The server (not yet serving) and its app; ``settings.port`` 0 takes a free port."""
    app = create_app(settings)
    server = make_server(settings.host, settings.port, app, threaded=True)
    settings.port = server.server_port
    settings.hosts |= allowed_hosts(settings.host, settings.port)
    return server, app


def serve(folder=None, host: str = "127.0.0.1", port: int = 0, runs=None, program=None,
          at_once: int = 2, chart_js=CHART_JS, out=None) -> int:
    """Serves the web application until interrupted (Ctrl-C, SIGTERM), as
    ``python3 -m batchrect serve`` does; prints the address to open. Jobs still running at
    the end are stopped.

    Parameters
    ----------
    folder : str or pathlib.Path, optional
        A folder whose task folders the set-up page offers to open.
    host : str
        The address to bind; by default the loopback. Another one warns on standard error:
        anyone who reaches it can run the program here.
    port : int
        The port; 0 (default) takes a free one.
    runs : str or pathlib.Path, optional
        The server's run folder, new or empty; by default a temporary folder removed at the
        end.
    program : str or pathlib.Path, optional
        The program; by default as ``find_program`` finds it.
    at_once : int
        Jobs running at once.
    chart_js : pathlib.Path or None
        The charting library for the pages (None: the package's figures).
    out : file, optional
        Where the address is printed; default standard output.

    Returns
    -------
    int
        0, the exit status, once stopped.

    Raises
    ------
    FileNotFoundError
        ``folder`` is not a folder, or there is no program.
    FileExistsError
        ``runs`` exists and is not an empty folder.

    Examples
    --------
    >>> from batchrect.web import serve
    >>> serve("examples")  # batchrect: serving on http://127.0.0.1:PORT/ ...
    """
    from ..runner import find_program
    out = out or sys.stdout
    if folder is not None and not Path(folder).is_dir():
        raise FileNotFoundError(f"{folder}: no such folder")
    if host not in LOOPBACK:
        print(f"batchrect: warning: serving on {host}, reachable from other machines; "
              "anyone who reaches it can run the program here", file=sys.stderr)
    own = runs is None
    if own:
        runs = Path(tempfile.mkdtemp(prefix="batchrect-web-"))
    else:
        runs = Path(runs)
        if runs.exists() and (not runs.is_dir() or any(runs.iterdir())):
            raise FileExistsError(f"{runs}: the run folder must be new or empty")
        runs.mkdir(parents=True, exist_ok=True)
    settings = Settings(runs=runs, program=find_program(program),
                        folder=Path(folder).resolve() if folder is not None else None,
                        host=host, port=port, at_once=at_once, chart_js=chart_js)
    server, app = make(settings)
    shown = f"[{host}]" if ":" in host else host
    print(f"batchrect: serving on http://{shown}:{settings.port}/ (runs in {runs}); "
          "Ctrl-C stops", file=out, flush=True)
    previous = signal.signal(signal.SIGTERM, _interrupt)  # a stop as Ctrl-C is one
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        for job in app.extensions["batchrect"].all():
            if not job.finished:
                job.stop()
        server.server_close()
        signal.signal(signal.SIGTERM, previous)
        if own:
            shutil.rmtree(runs, ignore_errors=True)
    return 0


def _interrupt(signum, frame):
    raise KeyboardInterrupt
