"""One set of task rules, the program's: what its check refuses Python refuses naming the
field, what it takes Python takes; Python's own rules are only those of writing the file,
and the readers read what the program reads."""

import os
import threading

import numpy as np
import pytest

import batchrect
from conftest import SOURCE

DEFAULT = SOURCE / "examples" / "default"


def default_task():
    return batchrect.read_task(DEFAULT)


def test_what_the_program_takes_python_takes(program, tmp_path):
    task = default_task()
    task.calculations[0].components[2].colour = 256     # the palette index is a 2-byte integer
    task.calculations[0].conc_out = "1*out.txt"         # a name, not a repeat count
    task.validate(program=program)
    r = batchrect.run(task, workdir=tmp_path / "r", program=program)
    assert (tmp_path / "r" / "1*out.txt").is_file() and r.final_states[0].time == 600.0


@pytest.mark.parametrize("change, field, error", [
    # refused by the program's check, with its number
    (lambda c: setattr(c, "reflux_flow", 55.0), "calculations[0].reflux_flow", 3),
    (lambda c: setattr(c, "intervals", 2501), "calculations[0].intervals", 7),
    (lambda c: setattr(c, "final_time", 2000.0), "calculations[0].final_time", 6),
    # names Python cannot write so that the program reads them back unchanged
    (lambda c: setattr(c, "conc_out", "aéaéaéaéaéaéaé.txt"), "calculations[0].conc_out", None),
    (lambda c: setattr(c, "report", "rep\t.txt"), "calculations[0].report", None),
    (lambda c: setattr(c, "chart", "c\r.bmp"), "calculations[0].chart", None),
    (lambda c: setattr(c, "conc_out", "o\0.txt"), "calculations[0].conc_out", None),
    # types: no bool for a number, no number for a truth value, nothing from inside
    (lambda c: setattr(c, "intervals", True), "calculations[0].intervals", None),
    (lambda c: setattr(c, "fresh_start", 1), "calculations[0].fresh_start", None),
    (lambda c: setattr(c, "vapour_flow", "50"), "calculations[0].vapour_flow", None),
    (lambda c: c.components.__setitem__(3, None), "calculations[0].components", None),
    (lambda c: setattr(c.components[1], "colour", 1.5), "calculations[0].components[1].colour",
     None),
])
def test_what_the_program_refuses_python_refuses_naming_the_field(program, change, field, error):
    task = default_task()
    change(task.calculations[0])
    for attempt in (lambda: task.validate(program=program),
                    lambda: batchrect.run(task, program=program)):
        with pytest.raises(batchrect.TaskError) as e:
            attempt()
        assert (e.value.field, e.value.number) == (field, error)


def test_numpy_numbers_are_numbers(program):
    plain = batchrect.run(DEFAULT, program=program)
    task = default_task()
    task.stages, task.hold_up = np.int64(task.stages), np.float32(task.hold_up)
    c = task.calculations[0]
    c.intervals, c.final_time, c.reflux_flow = np.int32(c.intervals), np.float64(600), \
        np.float64(45.0)
    c.components[0].colour = np.int16(c.components[0].colour)
    assert task.text() == default_task().text()
    r = batchrect.run(task, program=program)
    np.testing.assert_array_equal(r[1].receiver_percent, plain[1].receiver_percent)


@pytest.mark.parametrize("task_change, field", [
    (lambda t: setattr(t, "hold_up", "12"), "hold_up"),
    (lambda t: setattr(t, "stages", 5.0), "stages"),
    (lambda t: setattr(t, "calculations", None), "calculations"),
    (lambda t: setattr(t, "new_chart", "T"), "new_chart"),
])
def test_a_wrong_type_is_a_task_error_naming_the_field(task_change, field, tmp_path):
    task = default_task()
    task_change(task)
    with pytest.raises(batchrect.TaskError) as e:
        task.write(tmp_path)
    assert e.value.field == field


def test_the_readers_read_what_the_program_reads(program, tmp_path):
    text = (DEFAULT / "task06.txt").read_bytes()
    # A byte-order mark is skipped, as the program skips it.
    (tmp_path / "bom.txt").write_bytes(b"\xef\xbb\xbf" + text)
    assert batchrect.read_task(tmp_path / "bom.txt").text() == default_task().text()
    # A Latin-1 name is bytes, written back as it was; one of 21 bytes is cut at 20, as
    # the program cuts it, even within a character.
    latin = text.replace(b"conc2.txt", b"caf\xe9.txt").replace(b"rep.txt", b"a\xc3\xa9" * 7)
    (tmp_path / "latin.txt").write_bytes(latin)
    task = batchrect.read_task(tmp_path / "latin.txt")
    assert task.calculations[0].conc_out == os.fsdecode(b"caf\xe9.txt")
    assert task.calculations[0].report.encode("utf-8", "surrogateescape") == b"a\xc3\xa9" * 6 + b"a\xc3"
    task.calculations[0].report = "rep.txt"
    task.inputs["conc1.txt"] = batchrect.read_charge(DEFAULT / "conc1.txt")
    task.write(tmp_path / "again.txt")
    assert (tmp_path / "again.txt").read_bytes().count(b"caf\xe9.txt") == 1
    r = batchrect.run(task, workdir=tmp_path / "r", program=program)
    assert (tmp_path / "r" / os.fsdecode(b"caf\xe9.txt")).is_file() and r.final_states[0] is not None


@pytest.mark.parametrize("reader", [batchrect.read_task, batchrect.read_charge])
def test_a_fifo_is_refused_at_once(tmp_path, reader):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    done = []
    worker = threading.Thread(target=lambda: done.append(_raised(reader, fifo)), daemon=True)
    worker.start()
    worker.join(5.0)
    if worker.is_alive():  # let the reader go before failing
        with open(fifo, "wb"):
            pass
        pytest.fail("the reader waits for a writer")
    assert isinstance(done[0], batchrect.FreeFormError) and "FIFO" in str(done[0])


def _raised(reader, path):
    try:
        reader(path)
    except Exception as e:  # the test looks at what was raised
        return e
    return None


@pytest.mark.parametrize("line, broken", [
    (2, "600.0 60.5 T"),             # a whole number wanted
    (3, "50.0 4x5.0 F"),             # not a number
    (3, "50.0 45.0 maybe"),          # not a logical
    (6, "1.0 2e"),                   # a colour that is no number
])
def test_the_task_reader_places_a_bad_value_where_the_program_does(program, tmp_path, line,
                                                                    broken):
    lines = (DEFAULT / "task06.txt").read_text().splitlines()
    lines[line - 1] = broken
    (tmp_path / "task06.txt").write_text("\n".join(lines) + "\n")
    (tmp_path / "conc1.txt").write_bytes((DEFAULT / "conc1.txt").read_bytes())
    with pytest.raises(batchrect.FreeFormError) as e:
        batchrect.read_task(tmp_path)
    found = [p for p in batchrect.check(tmp_path, program=program) if p.column]
    assert len(found) == 1
    assert (e.value.line, e.value.column, e.value.variable) == \
        (found[0].line, found[0].column, found[0].variable)
