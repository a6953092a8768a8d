"""The program a run uses: the one given, else the one the environment, the source tree or
the installation holds."""

from __future__ import annotations

import os
from pathlib import Path
import shutil

__all__ = ["find_program"]

_PACKAGE = Path(__file__).resolve().parent


def find_program(program: str | Path | None = None) -> str:
    """The program a run uses.

    Parameters
    ----------
    program : str or pathlib.Path, optional
        Used as it is when given.

    Returns
    -------
    str
        ``program``, else ``$BATCHRECT_PROGRAM``, else the source tree's ``build/batchrect``,
        else ``bin/batchrect`` of the prefix the package is installed in (a virtual
        environment's ``bin`` after ``pip install``), else ``batchrect`` on PATH.

    Raises
    ------
    FileNotFoundError
        When there is none of these.
    """
    if program:
        return str(program)
    if os.environ.get("BATCHRECT_PROGRAM"):
        return os.environ["BATCHRECT_PROGRAM"]
    # python/batchrect in the source tree -> its build folder
    candidates = [_PACKAGE.parent.parent / "build" / "batchrect"]
    # Installed: <prefix>/lib/python3*/<site>/batchrect -> <prefix>/bin/batchrect
    if len(_PACKAGE.parents) > 3:
        candidates.append(_PACKAGE.parents[3] / "bin" / "batchrect")
    for c in candidates:
        if c.is_file() and os.access(c, os.X_OK):
            return str(c)
    found = shutil.which("batchrect")
    if found:
        return found
    raise FileNotFoundError("no batchrect program: pass program=..., set BATCHRECT_PROGRAM, "
                            "build the source tree (build/batchrect) or install it on PATH")
