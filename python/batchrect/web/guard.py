"""Requests the server answers: only those addressed to it by its own name (a page of
another site, or a name that a DNS rebinding points at this machine, is refused), and every
error as a message, never a traceback."""

from __future__ import annotations

import socket
import sys
import traceback

from flask import jsonify, request
from werkzeug.exceptions import HTTPException

__all__ = ["allowed_hosts", "install_guard"]


def allowed_hosts(host: str, port: int) -> set[str]:
    """The Host headers of a server bound to ``host`` and ``port``: its address; on the
    loopback the local machine's names for it; bound to every address, those and the
    machine's own name."""
    names = {f"[{host}]" if ":" in host else host}
    if host in ("127.0.0.1", "localhost", "::1", "0.0.0.0", "::", ""):
        names |= {"127.0.0.1", "localhost", "[::1]"}
    if host in ("0.0.0.0", "::", ""):
        names |= {socket.gethostname(), socket.getfqdn()}
    return {f"{n}:{port}" for n in names}


def _refuse(status: int, message: str):
    response = jsonify({"error": message})
    response.status_code = status
    return response


def install_guard(app) -> None:
    """Refuses requests whose Host or Origin is not the server's own (``ALLOWED_HOSTS`` of the
    app's config), and answers every error with a message."""

    @app.before_request
    def _own_host_only():
        hosts = app.config["ALLOWED_HOSTS"]
        if request.host not in hosts:
            return _refuse(403, f"refused: this server answers to {', '.join(sorted(hosts))}, "
                                f"not {request.host!r}")
        origin = request.headers.get("Origin")
        if origin is not None and origin not in {f"http://{h}" for h in hosts}:
            return _refuse(403, f"refused: a request from {origin!r}, another site")
        if request.method not in ("GET", "HEAD") and \
                request.headers.get("Sec-Fetch-Site", "same-origin") not in ("same-origin", "none"):
            return _refuse(403, "refused: a request from another site")
        return None

    @app.after_request
    def _no_framing(response):
        response.headers["X-Frame-Options"] = "DENY"
        response.headers["X-Content-Type-Options"] = "nosniff"
        response.headers["Content-Security-Policy"] = (
            "default-src 'self'; img-src 'self' data:; style-src 'self'; frame-ancestors 'none'")
        return response

    @app.errorhandler(HTTPException)
    def _http_error(e):
        return _refuse(e.code or 500, e.description or e.name)

    @app.errorhandler(Exception)
    def _server_fault(e):
        traceback.print_exc(file=sys.stderr)
        return _refuse(500, f"the server failed: {type(e).__name__}: {e}")
