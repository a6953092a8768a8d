"""Run folders: where the package writes a task, its inputs and the program's outputs.

The package never writes outside a run folder and never replaces a file it did not make
there. A folder kept for a run (``workdir``) must be new, empty, or a run folder the
package made before: such a folder holds the mark ``.batchrect-run``, which lists every
file the run could make (written before the program starts, so that a run stopped half
way is still known). A new run into a marked folder first removes the files the mark
lists, so that it starts from a clean folder of its own: a report is appended to, and
two runs' records must never meet in one. Anything else found there is not the
package's, and the folder is refused.
"""

from __future__ import annotations

import os
from pathlib import Path, PurePosixPath
from typing import Iterable

from .errors import FolderError, TaskError

__all__ = ["MARK", "inside", "claim", "make_parents"]

MARK = ".batchrect-run"


def inside(where: str, name: str) -> str:
    """``name`` when a file of that name stays inside the folder it is made in; a
    ``TaskError`` naming ``where`` otherwise (an absolute name, or one going up with ``..``)."""
    path = PurePosixPath(name)
    if path.is_absolute() or ".." in path.parts:
        raise TaskError(where, f"'{name}' is outside the run folder; the package writes only "
                               "inside it: name the file without '/' at the start or '..' "
                               "(a charge given in task.inputs under a plain name, say)")
    return name


def claim(folder: Path, names: Iterable[str]) -> None:
    """Makes ``folder`` the run folder of a run that makes the files ``names`` (relative to
    it): creates it when missing, cleans it when it is a run folder of the package's,
    refuses it when it holds anything else; then marks it."""
    folder.mkdir(parents=True, exist_ok=True)
    mark = folder / MARK
    if mark.is_file():
        _clean(folder, mark)
    strangers = sorted(p.name for p in folder.iterdir() if p.name != MARK)
    if strangers:
        shown = ", ".join(strangers[:5]) + (", ..." if len(strangers) > 5 else "")
        raise FolderError(f"{folder}: holds files that are not a run's of this package "
                          f"({shown}); give a new or empty folder, the package never "
                          "replaces a file it did not make")
    made = sorted(set(names) | {str(PurePosixPath(n).parent) for n in names} - {"."})
    mark.write_bytes("".join(n + "\n" for n in made).encode("utf-8", "surrogateescape"))


def _clean(folder: Path, mark: Path) -> None:
    # The deepest first, so that a folder is empty when its turn comes.
    listed = [n for n in mark.read_text(errors="surrogateescape").splitlines() if n]
    for name in sorted(listed, key=lambda n: -len(PurePosixPath(n).parts)):
        if PurePosixPath(name).is_absolute() or ".." in PurePosixPath(name).parts:
            continue  # not a mark the package wrote
        path = folder / name
        if path.is_symlink() or path.is_file():
            path.unlink()
        elif path.is_dir():
            try:
                path.rmdir()
            except OSError:
                pass  # holds something else: refused as a stranger


def make_parents(folder: Path, name: str) -> Path:
    """The path of ``name`` in ``folder``, its sub-folders made."""
    path = folder / name
    if os.sep in name or "/" in name:
        path.parent.mkdir(parents=True, exist_ok=True)
    return path
