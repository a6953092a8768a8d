"""The web application's fixtures: a server on a free port of the loopback with a run folder
of its own, and a headless Chromium driven by Selenium (the browser tests are skipped, and
say why, where Chromium or its driver is not installed)."""

import os
from pathlib import Path
import shutil
import tempfile
import threading

import pytest

pytest.importorskip("flask", reason="no Flask (python3-flask): the web application is not tested")
from batchrect.web.app import Settings  # noqa: E402
from batchrect.web.server import make  # noqa: E402


@pytest.fixture(scope="module")
def server(program, tmp_path_factory):
    """A running server (its base URL and app); the examples folder is offered to open."""
    settings = Settings(runs=tmp_path_factory.mktemp("runs"), program=program,
                        folder=Path(__file__).resolve().parents[3] / "examples", at_once=2)
    srv, app = make(settings)
    thread = threading.Thread(target=srv.serve_forever, daemon=True)
    thread.start()
    yield type("Server", (), {"url": f"http://127.0.0.1:{settings.port}", "app": app,
                              "port": settings.port, "settings": settings})
    for job in app.extensions["batchrect"].all():
        if not job.finished:
            job.stop()
    srv.shutdown()
    srv.server_close()


def _found(setting: str, *names: str) -> str | None:
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


@pytest.fixture(scope="session")
def screenshots(tmp_path_factory):
    """Where the screenshots go: BATCHRECT_SCREENSHOTS (CI keeps it), else a temporary folder."""
    folder = Path(os.environ.get("BATCHRECT_SCREENSHOTS") or tmp_path_factory.mktemp("screenshots"))
    folder.mkdir(parents=True, exist_ok=True)
    print(f"\nscreenshots in {folder}")
    return folder


@pytest.fixture(scope="module")
def browser():
    """Headless Chromium: CHROMIUM / CHROMEDRIVER, else chromium and chromedriver on PATH."""
    webdriver = pytest.importorskip("selenium.webdriver", reason="no selenium (python3-selenium)")
    from selenium.webdriver.chrome.service import Service
    chromium = _found("CHROMIUM", "chromium", "chromium-browser")
    driver = _found("CHROMEDRIVER", "chromedriver")
    if not chromium or not driver:
        pytest.skip("no chromium or chromedriver (Debian: chromium, chromium-driver): "
                    "the browser tests are not run")
    profile = tempfile.mkdtemp(prefix="batchrect-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1500,1100"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    b = webdriver.Chrome(service=Service(executable_path=driver), options=options)
    b.set_page_load_timeout(30)
    yield b
    b.quit()
    shutil.rmtree(profile, ignore_errors=True)
