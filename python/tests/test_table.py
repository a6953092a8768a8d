"""The run's table as data: time that never steps back across the planned cuts' continuations,
one dtype per column whatever the values, the same frame from the package as from pandas,
and the previous version's tables still read."""

import numpy as np
import pytest

import batchrect
from batchrect.result import TABLE_COLUMNS_BEFORE, TABLE_FILE_NAME
from conftest import SOURCE

pd = pytest.importorskip("pandas")


@pytest.fixture(scope="module")
def planned(program, tmp_path_factory):
    folder = tmp_path_factory.mktemp("planned-cuts")
    return batchrect.run(SOURCE / "examples" / "planned-cuts", workdir=folder, program=program)


def test_three_cuts_read_alike_and_their_time_never_steps_back(planned):
    table = pd.read_csv(planned.folder / TABLE_FILE_NAME)
    assert table["time_min"].is_monotonic_increasing
    # The heart ends at 654.84375 min, which its saved state records as 654.8438 (read back
    # as 654.843811): the tails' rows count on from the unrounded end.
    ends = table[table["kind"] == "final"]["time_min"].to_numpy()
    assert planned.final_states[1].time > ends[1]
    starts = table.groupby("calculation")["time_min"].first().to_numpy()
    np.testing.assert_array_equal(starts[1:], ends[:2])
    pd.testing.assert_frame_equal(table, planned.to_pandas().drop(columns="cut"))
    assert set(table.dtypes.drop(["calculation", "kind"])) == {np.dtype(float)}
    assert table["calculation"].dtype == np.int64


def test_a_table_of_the_previous_version_reads_with_its_cube_temperature_missing(tmp_path):
    row = ["1", "final", "600", "1952", "3000", "92.85"] + ["10"] * 30
    path = tmp_path / "old.csv"
    path.write_text(",".join(TABLE_COLUMNS_BEFORE) + "\n" + ",".join(row) + "\n")
    (s,) = batchrect.read_table(path)
    assert s.time[0] == 600.0 and s.top_temperature[0] == 92.85 and s.is_final[0]
    assert np.isnan(s.cube_temperature[0])
    assert s.receiver_percent.shape == (1, 10) and s.vapour_percent[0, 9] == 10.0
