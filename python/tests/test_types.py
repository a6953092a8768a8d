"""The package's type hints, checked by mypy (Debian: python3-mypy) over the whole package
(its configuration in pyproject.toml), and the API reference generated from them."""

import subprocess
import sys

import pytest

from conftest import SOURCE


def test_mypy_finds_nothing():
    pytest.importorskip("mypy")
    done = subprocess.run([sys.executable, "-m", "mypy", "--no-incremental"],
                          cwd=SOURCE / "python", capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr


def test_api_reference_names_every_public_name_with_its_hints():
    import batchrect
    done = subprocess.run([sys.executable, str(SOURCE / "tools" / "api_reference.py")],
                          cwd=SOURCE, capture_output=True, text=True,
                          env={"PYTHONPATH": str(SOURCE / "python"), "PATH": "/usr/bin:/bin"})
    assert done.returncode == 0, done.stderr
    for name in batchrect.__all__:
        if name != "__version__":
            assert f"batchrect.{name}" in done.stdout, name
    assert ("batchrect.run(task_or_folder: 'Task | str | Path', workdir: 'str | Path | None' = None"
            in done.stdout)


def test_api_reference_is_current():
    pytest.importorskip("flask", reason="no Flask: the reference's web section would be left out")
    done = subprocess.run([sys.executable, str(SOURCE / "tools" / "api_reference.py")],
                          cwd=SOURCE, capture_output=True, text=True,
                          env={"PYTHONPATH": str(SOURCE / "python"), "PATH": "/usr/bin:/bin"})
    assert done.returncode == 0, done.stderr
    assert done.stdout == (SOURCE / "docs" / "api.md").read_text(), \
        "docs/api.md is stale: run PYTHONPATH=python tools/api_reference.py > docs/api.md"


def test_the_measures_examples_run_as_written():
    import doctest
    import batchrect.measures
    failed, tried = doctest.testmod(batchrect.measures)
    assert tried > 0 and failed == 0
