"""Run folders: the package writes only inside them, never replaces a file it did not make,
and a kept folder starts every run clean."""

from pathlib import Path

import pytest

import batchrect
from batchrect.study import study
from conftest import SOURCE

DEFAULT = SOURCE / "examples" / "default"


def default_task():
    return batchrect.read_task(DEFAULT)


def user_folder(tmp_path) -> Path:
    """The user's own task folder: the default example with a comment in its task file."""
    folder = tmp_path / "mine"
    folder.mkdir()
    for f in DEFAULT.iterdir():
        (folder / f.name).write_bytes(f.read_bytes())
    (folder / "task06.txt").write_text((DEFAULT / "task06.txt").read_text().replace(
        "\n", "   my own notes\n", 1))
    return folder


@pytest.mark.parametrize("field, name", [
    ("conc_in", "../conc1.txt"),
    ("conc_in", "/tmp/conc1.txt"),
    ("conc_out", "../out.txt"),
    ("report", "a/../../rep.txt"),
])
@pytest.mark.parametrize("kept", [True, False])
def test_a_name_outside_the_run_folder_is_refused_and_nothing_is_written(
        program, tmp_path, field, name, kept):
    task = default_task()
    task.inputs[name] = batchrect.Charge(3000.0)
    setattr(task.calculations[0], field, name)
    runs = tmp_path / "runs"
    with pytest.raises(batchrect.TaskError, match=rf"calculations\[0\]\.{field}: .*outside"):
        batchrect.run(task, workdir=runs / "a" if kept else None, program=program)
    assert list(tmp_path.iterdir()) == []


def test_the_users_folder_is_never_a_run_folder(program, tmp_path):
    folder = user_folder(tmp_path)
    before = {f.name: f.read_bytes() for f in folder.iterdir()}
    with pytest.raises(batchrect.FolderError, match="not a run's"):
        batchrect.run(folder, workdir=folder, program=program)
    (folder / "rep.txt").write_text("kept")
    before["rep.txt"] = b"kept"
    with pytest.raises(batchrect.Error):
        batchrect.run(default_task(), workdir=folder, program=program)
    assert {f.name: f.read_bytes() for f in folder.iterdir()} == before


def test_a_kept_folder_starts_every_run_clean(program, tmp_path):
    folder = tmp_path / "kept"
    batchrect.run(DEFAULT, workdir=folder, program=program)
    again = default_task()
    again.calculations[0].report = "other.txt"
    batchrect.run(again, workdir=folder, program=program)
    # One run's report, not two appended; the first run's report is gone with its run.
    report = (folder / "other.txt").read_text()
    assert report.count("REPORT OF BATCH RECTIFICATION") == 1
    assert not (folder / "rep.txt").exists()
    # A file of the user's put into a run folder makes it the user's: refused, kept.
    (folder / "notes.txt").write_text("mine")
    with pytest.raises(batchrect.FolderError, match="notes.txt"):
        batchrect.run(DEFAULT, workdir=folder, program=program)
    assert (folder / "notes.txt").read_text() == "mine"


def test_a_study_refuses_one_folder_for_two_variants(program, tmp_path):
    a = tmp_path / "a"
    with pytest.raises(batchrect.FolderError, match="one folder"):
        study([DEFAULT, DEFAULT, DEFAULT], run_folders=[a, tmp_path / "b", f"{a}/."],
              program=program, progress=False)
    assert not a.exists()


def test_a_study_of_variants_each_with_its_own_charge_next_to_them(program, tmp_path):
    # Each variant names '../charge.txt': refused in its place, never sharing one file.
    variants = []
    for amount in (3600.0, 2400.0):
        v = default_task()
        v.calculations[0].conc_in = "../charge.txt"
        v.inputs["../charge.txt"] = batchrect.Charge(amount, [2, 3, 40, 2, 3, 2, 2, 42, 2, 2])
        variants.append(v)
    results = study(variants, workdir=tmp_path / "s", program=program, progress=False)
    assert all(isinstance(r, batchrect.TaskError) for r in results)
    assert not (tmp_path / "s" / "charge.txt").exists()
