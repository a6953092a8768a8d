"""`cmake --install` puts the package where this Python finds packages under the prefix,
beside the program, which the installed package then finds by itself."""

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
