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
from typing import TYPE_CHECKING, Iterable

from .errors import FolderError, TaskError

if TYPE_CHECKING:  # for the annotations only: the task module checks a task in a run folder
    from .task import Task

__all__ = ["MARK", "TASK_FILE_NAME", "TABLE_FILE_NAME", "PROFILE_FILE_NAME", "Prepared",
           "inside", "claim", "make_parents"]

MARK = ".batchrect-run"
#: The task file the program reads, in the folder it runs in.
TASK_FILE_NAME = "task06.txt"
# The table's name in a run folder. It is longer than the 20 characters of a name in the
# task file, so no file the task names can be it.
TABLE_FILE_NAME = "batchrect-run-table.csv"
#: The profile table's name in a run folder (longer than a task file's 20 characters).
PROFILE_FILE_NAME = "batchrect-run-profile.csv"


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


class Prepared:
    """A task ready to be written into a run folder: its text, its inputs' bytes (read
    before the folder is touched, since it may be the folder they come from) and the names
    of every file the run can make."""

    def __init__(self, task: Task):
        task.validate(check_files=False)
        self.task = task
        self.text = task.text()
        self.inputs: dict[str, bytes] = {}
        source = Path(task.folder) if task.folder is not None else None
        names = {TASK_FILE_NAME, TABLE_FILE_NAME, PROFILE_FILE_NAME}
        for n, c in enumerate(task.calculations):
            for attr in ("conc_in", "conc_out", "report", "chart"):
                names.add(inside(f"calculations[{n}].{attr}", getattr(c, attr)))
        for name in task.input_files():
            if name in task.inputs:
                self.inputs[name] = task.inputs[name].text().encode()
            elif source is not None and (source / name).is_file():
                self.inputs[name] = (source / name).read_bytes()
        self.names = sorted(names)

    def write(self, folder: Path) -> None:
        for name, data in self.inputs.items():
            make_parents(folder, name).write_bytes(data)
        (folder / TASK_FILE_NAME).write_bytes(self.text.encode("utf-8", "surrogateescape"))


def make_parents(folder: Path, name: str) -> Path:
    """The path of ``name`` in ``folder``, its sub-folders made."""
    path = folder / name
    if os.sep in name or "/" in name:
        path.parent.mkdir(parents=True, exist_ok=True)
    return path
