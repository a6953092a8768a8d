"""Installing the package both ways: `cmake --install` puts it where this Python finds
packages under the prefix, beside the program, which it then finds by itself; `pip install`
puts it into a virtual environment, offline."""

import os
from pathlib import Path
import shutil
import subprocess
import sys

import pytest

from conftest import SOURCE


def test_installed_package_finds_the_installed_program(tmp_path):
    build = os.environ.get("BATCHRECT_BUILD_DIR")
    if not build or not shutil.which("cmake"):
        pytest.skip("needs the build folder (BATCHRECT_BUILD_DIR, set by CTest) and cmake")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], check=True,
                   capture_output=True)
    site = subprocess.run([sys.executable, str(SOURCE / "python" / "install_dir.py"), str(prefix)],
                          check=True, capture_output=True, text=True).stdout.strip()
    assert (prefix / site / "batchrect" / "__init__.py").exists()
    assert not list((prefix / site / "batchrect").glob("__pycache__"))
    env = {k: v for k, v in os.environ.items() if k not in ("BATCHRECT_PROGRAM", "PYTHONPATH")}
    env["PYTHONPATH"] = str(prefix / site)
    env["PATH"] = "/usr/bin:/bin"
    done = subprocess.run([sys.executable, "-c", "import batchrect; print(batchrect.__file__); "
                           "print(batchrect.find_program())"], cwd=tmp_path, env=env, check=True,
                          capture_output=True, text=True)
    module, program = done.stdout.split()
    assert Path(module).is_relative_to(prefix)
    assert Path(program) == prefix / "bin" / "batchrect"


def test_pip_installs_the_package_offline_into_a_virtual_environment(program, tmp_path):
    """``pip install --no-build-isolation ./python`` into a venv that sees the distribution's
    packages (numpy, matplotlib, setuptools): the package with its type marker, finding the
    program by BATCHRECT_PROGRAM, beside itself in the venv's bin, or on PATH."""
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True, capture_output=True)
    # A copy of the sources: a build writes its own files beside them.
    source = tmp_path / "python"
    shutil.copytree(SOURCE / "python", source, ignore=shutil.ignore_patterns(
        "tests", "__pycache__", "*.egg-info", "build"))
    env = {k: v for k, v in os.environ.items() if k not in ("BATCHRECT_PROGRAM", "PYTHONPATH")}
    env["PATH"] = "/usr/bin:/bin"
    done = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-index",
                           "--no-build-isolation", str(source)],
                          env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    python = str(venv / "bin" / "python")
    ask = ("import batchrect, importlib.resources as r; print(batchrect.__file__); "
           "print(r.files('batchrect').joinpath('py.typed').is_file()); "
           "print(batchrect.find_program()); "
           "print(batchrect.run(batchrect.read_task(%r)).final.receiver)"
           % str(SOURCE / "examples" / "default"))

    def installed(**extra):
        out = subprocess.run([python, "-c", ask], cwd=tmp_path, env={**env, **extra},
                             capture_output=True, text=True)
        assert out.returncode == 0, out.stderr
        return out.stdout.split()

    module, typed, found, receiver = installed(BATCHRECT_PROGRAM=program)
    assert Path(module).is_relative_to(venv) and typed == "True" and found == program
    assert abs(float(receiver) - 3000.0) < 1e-3
    beside = venv / "bin" / "batchrect"
    shutil.copy(program, beside)
    assert installed()[2] == str(beside)
    beside.unlink()
    path = tmp_path / "path"
    path.mkdir()
    shutil.copy(program, path / "batchrect")
    assert installed(PATH=f"{path}:/usr/bin:/bin")[2] == str(path / "batchrect")
