"""The package's one family of errors: each a batchrect.Error, each whole after pickling."""

import pickle
from pathlib import Path

import pytest

import conftest  # noqa: F401  (puts the source tree's package first)
import batchrect


@pytest.mark.parametrize("error, kinds, fields", [
    (batchrect.TaskError("calculations[0].reflux_flow", "above the vapour flow", (), 3,
                         "REFLUX"),
     (ValueError,), {"field": "calculations[0].reflux_flow", "number": 3, "variable": "REFLUX"}),
    (batchrect.FreeFormError("conc1.txt", 2, "'x' is not a number", 5, "CONC(2)",
                             [batchrect.Problem({"file": "conc1.txt", "line": 2, "column": 5,
                                                 "calculation": 1, "variable": "CONC(2)",
                                                 "severity": "error", "message": "x"})]),
     (ValueError,), {"file": "conc1.txt", "line": 2, "column": 5, "variable": "CONC(2)",
                     "problems": ["conc1.txt:2:5: x"]}),
    (batchrect.RunError("PROGRAM ABORTED ERROR 6", 1, "console", "stderr", "loc", Path("/r")),
     (RuntimeError,), {"status": 1, "message": "PROGRAM ABORTED ERROR 6", "location": "loc",
          "folder": Path("/r")}),
    (batchrect.RunTimeout("", 143, timeout=2.5),
     (batchrect.RunError,), {"status": 143, "timeout": 2.5}),
    (batchrect.FolderError("runs/a: holds files that are not a run's"), (ValueError,), {}),
    (batchrect.ConditionNotMet("top-tray temperature reaches 99 °C: not met"),
     (ValueError,), {"kind": "not met"}),
    (batchrect.ConditionNotMet("top-tray temperature reaches 60 °C: holds already",
                               "holds already"),
     (ValueError,), {"kind": "holds already"}),
])
def test_every_error_is_one_of_the_family_and_survives_pickling(error, kinds, fields):
    back = pickle.loads(pickle.dumps(error))
    for e in (error, back):
        assert isinstance(e, batchrect.Error) and isinstance(e, kinds)
        assert {k: getattr(e, k) for k in fields} == fields
    assert str(back) == str(error) and type(back) is type(error)


def test_the_free_form_error_says_where_and_what():
    e = batchrect.FreeFormError("conc1.txt", 2, "'x' is not a number", 5, "CONC(2)")
    assert str(e) == "conc1.txt, line 2, column 5: CONC(2): 'x' is not a number"
