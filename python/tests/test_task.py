"""Task files: reading by the program's free-form rules, writing what it reads back, and
validation by its rules with the field named."""

import dataclasses
import re
import subprocess
import sys

import numpy as np
import pytest

import batchrect
from batchrect.freeform import FreeFormReader, INT1, INT2, INT4, LOGICAL, REAL4, REAL8, TEXT20
from conftest import EXAMPLES, SOURCE


def without_clock(console: str) -> str:
    return re.sub(r"TIME PROGRAM (BEGIN|END).*", "TIME PROGRAM", console)


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.name)
def test_every_example_survives_a_round_trip(example, program, tmp_path):
    task = batchrect.read_task(example)
    written = task.write(tmp_path)
    again = batchrect.read_task(written)
    assert dataclasses.replace(again, folder=None) == dataclasses.replace(task, folder=None)
    # The program reads the written file as it reads the original: same console, same files.
    consoles = []
    for name, source in (("original", example / "task06.txt"), ("written", written)):
        folder = tmp_path / name
        folder.mkdir()
        for f in example.iterdir():
            if f.name != "task06.txt":
                (folder / f.name).write_bytes(f.read_bytes())
        (folder / "task06.txt").write_bytes(source.read_bytes())
        done = subprocess.run([program], cwd=folder, check=True, capture_output=True, text=True)
        consoles.append(without_clock(done.stdout))
    assert consoles[0] == consoles[1]
    original, rewritten = tmp_path / "original", tmp_path / "written"
    for f in sorted(original.iterdir()):
        if f.name != "task06.txt":
            assert (rewritten / f.name).read_bytes() == f.read_bytes(), f.name


def test_examples_pass_validation():
    for example in EXAMPLES:
        batchrect.read_task(example).validate()


@pytest.mark.parametrize("text, kinds, start, expected", [
    ("5 12.0 1 0 T  a comment", [INT4, REAL8, INT2, INT1, LOGICAL], None, [5, 12.0, 1, 0, True]),
    ("1, 2\n3", [INT4, INT4, INT4], None, [1, 2, 3]),          # a statement goes on over lines
    ("3*7.5 .false.", [REAL8, REAL8, REAL8, LOGICAL], None, [7.5, 7.5, 7.5, False]),
    ("1,,3", [INT4, INT4, INT4], [0, 9, 0], [1, 9, 3]),                # a null leaves the value
    ("4 / 5 6", [INT4, INT4, INT4], [0, 8, 8], [4, 8, 8]),             # a slash ends the statement
    ("'my charge.txt' b,c", [TEXT20, TEXT20, TEXT20], None, ["my charge.txt", "b", "c"]),
    ("'it''s' \"a/b\"", [TEXT20, TEXT20], None, ["it's", "a/b"]),
    ("0.12345678-100 1D2 2.5e1", [REAL8, REAL8, REAL8], None, [0.12345678e-100, 100.0, 25.0]),
    ("abcdefghijklmnopqrstuvwxyz", [TEXT20], None, ["abcdefghijklmnopqrst"]),
])
def test_free_form_reading(text, kinds, start, expected):
    assert FreeFormReader(text).read(kinds, start) == expected


@pytest.mark.parametrize("text, kinds, problem", [
    ("128", [INT1], "outside"),
    ("12.0", [INT4], "whole number"),
    ("x", [REAL8], "not a number"),
    ("yes", [LOGICAL], "logical"),
    ("'open", [TEXT20], "not closed"),
    ("1 2", [INT4, INT4, INT4], "ends before"),
    ("1e39", [REAL4], "too large"),
])
def test_free_form_errors_name_the_line(text, kinds, problem):
    reader = FreeFormReader("7\n  " + text, "t.txt")
    assert reader.read([INT4]) == [7]       # the first line is read well; the error is on the second
    with pytest.raises(batchrect.FreeFormError, match=problem) as e:
        reader.read(kinds)
    assert e.value.file == "t.txt" and e.value.line == 2


def default_task():
    return batchrect.read_task(SOURCE / "examples" / "default")


def change(task, field, value):
    target = task
    *path, last = field.split(".")
    for p in path:
        target = target[int(p)] if p.isdigit() else getattr(target, p)
    if last.isdigit():
        target[int(last)] = value
    else:
        setattr(target, last, value)
    return task


@pytest.mark.parametrize("field, value, named", [
    ("stages", 1, "stages"),
    ("stages", 100, "stages"),
    ("hold_up", 0.0, "hold_up"),
    ("hold_up", float("nan"), "hold_up"),
    ("mode", 128, "mode"),
    ("calculations.0.final_time", -1.0, "calculations[0].final_time"),
    ("calculations.0.intervals", 0, "calculations[0].intervals"),
    ("calculations.0.intervals", 2501, "calculations[0].intervals"),
    ("calculations.0.reflux_flow", 50.5, "calculations[0].reflux_flow"),
    ("calculations.0.reflux_flow", -10.0, "calculations[0].reflux_flow"),
    ("calculations.0.conc_out", "a" * 21, "calculations[0].conc_out"),
    ("calculations.0.report", "", "calculations[0].report"),
])
def test_validation_names_the_field(field, value, named):
    task = change(default_task(), field, value)
    with pytest.raises(batchrect.TaskError) as e:
        task.validate()
    assert e.value.field == named


def test_validation_of_amounts_follows_the_chain_of_calculations():
    task = default_task()
    # 5 g/min for 600 min draws 3000 g of the 4952 g: a continuation of 400 min more draws 2000 g
    # of the 1952 g left, one too many.
    follow = task.calculations[0].with_(fresh_start=False, conc_in="conc2.txt",
                                        conc_out="conc3.txt", final_time=400.0, intervals=40)
    task.calculations.append(follow)
    with pytest.raises(batchrect.TaskError, match=r"calculations\[1\]\.final_time: .*1952 g"):
        task.validate()
    task.calculations[1].final_time = 390.0
    task.validate()
    # A charge whose percentages do not add up to 100.
    task.inputs["conc1.txt"] = batchrect.Charge(5000.0, np.array([10.0] * 9 + [9.998]))
    with pytest.raises(ValueError, match="add up to"):
        task.validate()
    # The trays take more than the charge.
    task.inputs["conc1.txt"] = batchrect.Charge(40.0, np.full(10, 10.0))
    with pytest.raises(ValueError, match="trays"):
        task.validate()


def test_names_that_need_quotes_are_written_with_them(tmp_path):
    task = default_task()
    task.calculations[0].conc_out = "cut 1,final.txt"
    task.calculations[0].chart = "it's.bmp"
    again = batchrect.read_task(task.write(tmp_path))
    assert again.calculations[0].conc_out == "cut 1,final.txt"
    assert again.calculations[0].chart == "it's.bmp"


def test_calculation_names_live_in_a_comment_the_program_skips(program, tmp_path):
    task = batchrect.read_task(SOURCE / "examples" / "multi-cut")
    names = ["start-up, 'heads'", "heart / main", ""]
    for c, name in zip(task.calculations, names):
        c.name = name
    folders = {}
    for label, t in (("named", task), ("plain", batchrect.read_task(task.folder))):
        folders[label] = tmp_path / label
        folders[label].mkdir()
        (folders[label] / "charge.txt").write_bytes((task.folder / "charge.txt").read_bytes())
        t.write(folders[label])
        subprocess.run([program], cwd=folders[label], check=True, capture_output=True)
    assert [c.name for c in batchrect.read_task(folders["named"]).calculations] == names
    for f in ("cut1.txt", "cut2.txt", "cut3.txt", "report.txt", "batch.bmp"):
        assert (folders["named"] / f).read_bytes() == (folders["plain"] / f).read_bytes(), f
    task.calculations[0].name = "two\nlines"
    with pytest.raises(batchrect.TaskError, match=re.escape("calculations[0].name")):
        task.validate()


def test_version_is_the_projects():
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    version = re.search(r"project\(batchrect VERSION ([\d.]+)", cmake).group(1)
    assert version == batchrect.__version__


def test_a_python_without_numpy_is_told_which_to_use():
    # The python3 first on PATH may be another interpreter than the distribution's.
    done = subprocess.run([sys.executable, "-c", "import sys; sys.modules['numpy'] = None; "
                           "import batchrect"], cwd=SOURCE / "python", capture_output=True,
                          text=True)
    assert done.returncode == 1
    last = done.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: batchrect needs numpy, which this Python (")
    assert "/usr/bin/python3 with python3-numpy" in last
