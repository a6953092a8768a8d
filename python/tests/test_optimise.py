"""The optimiser: on a small column where a fine grid is cheap, the global and the local
search find the grid's best (within 1 %) in fewer plans; a constraint no plan meets gives
the least-violating plan, said so; the written task reproduces the optimum; a seed repeats."""

import subprocess

import numpy as np
import pytest

pytest.importorskip("scipy")
pytest.importorskip("pandas")

import batchrect  # noqa: E402
from batchrect.cuts import Cut, receiver_below, top_temperature_reaches  # noqa: E402
from batchrect.measures import batch_time, production_rate, purity  # noqa: E402
from batchrect.optimise import maximise, optimise  # noqa: E402
from batchrect.sweep import sweep  # noqa: E402
from conftest import SOURCE  # noqa: E402

GRID = list(np.linspace(2.0, 12.0, 21))


def plan(reflux_ratio):
    """Two trays, a record every 20 min: one heart cut from the start at ``reflux_ratio``
    until its receiver falls below 64 % component 3 or the head reaches 90 °C. Below a
    ratio of about 4 the receiver is below 64 % from its first record: no such cut."""
    template = batchrect.Task(stages=3, hold_up=12.0, folder=SOURCE / "examples" / "planned-cuts",
                              calculations=[batchrect.Calculation(
                                  final_time=1200.0, intervals=60, vapour_flow=50.0,
                                  reflux_flow=45.0, conc_in="charge.txt", conc_out="cut1.txt",
                                  report="report.txt")])
    return template, [Cut(receiver_below(3, 64.0) | top_temperature_reaches(90.0),
                          max_time=1200.0, reflux_ratio=reflux_ratio, name="heart")]


@pytest.fixture(scope="module")
def grid(program):
    table = sweep(plan, reflux_ratio=GRID, program=program, resolution=0.5, progress=False)
    assert (table["failure"] != "").any() and (table["failure"] == "").any()
    table["rate"] = table["heart_amount_g"] / table["batch_time_min"] * 60.0
    return table


@pytest.mark.parametrize("method", ["global", "local"])
def test_the_search_finds_the_grids_best_in_fewer_plans(grid, method, program):
    best = grid["rate"].max()
    found = optimise(plan, {"reflux_ratio": (2.0, 12.0)}, maximise(production_rate("heart")),
                     method=method, max_runs=18, seed=3, progress=False, program=program,
                     resolution=0.5, popsize=6)
    assert found.feasible
    assert found.value >= 0.99 * best
    assert len(found.history) - found.history["cached"].sum() < len(GRID)
    report = found.report()
    assert found.value == pytest.approx(production_rate("heart")(report))


def test_no_plan_meets_an_impossible_purity(program):
    found = optimise(plan, {"reflux_ratio": (2.0, 12.0)}, maximise(production_rate("heart")),
                     constraints=[purity("heart", 3) >= 99.0], max_runs=8, popsize=4, seed=1,
                     progress=False, program=program, resolution=1.0)
    assert not found.feasible and "breaks them least" in found.message
    # The least-violating plan is the purest of those planned.
    planned = found.history.dropna(subset=["objective"])
    assert found.plan is not None
    assert purity("heart", 3)(found.report()) == pytest.approx(
        planned["heart component 3 (%) >= 99"].max())


def test_the_written_optimum_is_reproduced_and_a_seed_repeats(program, tmp_path):
    args = dict(variables={"reflux_ratio": (2.0, 12.0)},
                objective=maximise(production_rate("heart")),
                constraints=[batch_time() <= 900.0], max_runs=8, popsize=4, seed=7,
                progress=False, program=program, resolution=1.0)
    first, again = optimise(plan, **args), optimise(plan, **args)
    assert first.values == again.values
    assert first.history["reflux_ratio"].tolist() == again.history["reflux_ratio"].tolist()
    path = first.write(tmp_path)
    with pytest.raises(batchrect.TaskError, match="overwrite=True"):
        first.write(tmp_path)
    done = subprocess.run([program], cwd=path.parent, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout
    alone = batchrect.read_state(tmp_path / "cut1.txt", first.plan.task.model_stages)
    assert alone.receiver == first.plan.result.final_states[0].receiver
    assert alone.time == first.plan.result.final_states[0].time


def test_the_shell_optimises_a_file_and_writes_its_plan(program, tmp_path, capsys):
    from batchrect.__main__ import main
    (tmp_path / "charge.txt").write_bytes(
        (SOURCE / "examples" / "planned-cuts" / "charge.txt").read_bytes())
    (tmp_path / "search.toml").write_text('''
output = "best"
constraints = ["batch_time() <= 900"]
[column]
stages = 3
hold_up = 12.0
vapour_flow = 50.0
interval = 20.0
charge = "charge.txt"
[[cuts]]
name = "heart"
reflux_ratio = "ratio"
until = "receiver_below(3, 64) | top_temperature_reaches(90)"
max_time = 1200.0
[variables]
ratio = [2.0, 12.0]
[objective]
maximise = "production_rate('heart')"
[search]
max_runs = 8
popsize = 4
seed = 2
resolution = 1.0
''')
    status = main(["optimise", str(tmp_path / "search.toml"), "--program", program, "-q"])
    out = capsys.readouterr().out
    assert status == 0, out
    assert "ratio = " in out and "best of" in out
    task = batchrect.read_task(tmp_path / "best")
    assert [c.name for c in task.calculations] == ["heart"]
    assert main(["optimise", str(tmp_path / "search.toml"), "--program", program, "-q"]) == 1
    assert "overwrite" in capsys.readouterr().err
    # The file may name the integrator; a name the program does not have is refused.
    text = (tmp_path / "search.toml").read_text()
    (tmp_path / "search.toml").write_text(text + 'integrator = "bdf"\n')
    assert main(["optimise", str(tmp_path / "search.toml"), "--program", program, "-q"]) == 1
    assert "'bdf': 'merson' or 'stiff'" in capsys.readouterr().err


def test_a_stiff_sweep_agrees_with_the_exact_cut_amounts_in_fewer_runs(program):
    ratios = [5.0, 8.0, 11.0]
    exact = sweep(plan, reflux_ratio=ratios, program=program, resolution=1e-4, progress=False)
    stiff = sweep(plan, reflux_ratio=ratios, program=program, integrator="stiff",
                  progress=False)
    assert (stiff["failure"] == "").all()
    # The stiff path's figures agree with the exact path's within 2e-5 of each.
    np.testing.assert_allclose(stiff["heart_amount_g"], exact["heart_amount_g"], rtol=2e-5)
    np.testing.assert_allclose(stiff["heart_end_min"], exact["heart_end_min"], rtol=2e-5)
    # One run finds the cut's end, one runs the plan.
    assert (stiff["runs"] == 2).all() and (exact["runs"] > 2).all()


def test_optimise_plans_with_the_integrator_and_timeout_it_is_given(grid, program):
    args = dict(variables={"reflux_ratio": (2.0, 12.0)},
                objective=maximise(production_rate("heart")), method="local", max_runs=12,
                progress=False, program=program)
    found = optimise(plan, integrator="stiff", **args)
    assert found.feasible and found.value >= 0.99 * grid["rate"].max()
    made = found.history[~found.history["cached"] & found.history["feasible"]]
    assert (made["runs"] == 2).all()
    late = optimise(plan, timeout=1e-4, **args)
    assert not late.feasible and late.plan is None
    assert late.history["failure"].str.contains("more than 0.0001 s").all()
    with pytest.raises(batchrect.TaskError, match="'merson' or 'stiff'"):
        optimise(plan, integrator="bdf", **args)


# The distribution's tornado under its dask warns of its own use of make_current.
@pytest.mark.filterwarnings("ignore::DeprecationWarning")
def test_a_dask_cluster_finds_the_same_optimum(program):
    distributed = pytest.importorskip("distributed", reason="Dask distributed is not installed "
                                                            "(Debian: python3-distributed)")
    args = dict(variables={"reflux_ratio": (2.0, 12.0)},
                objective=maximise(production_rate("heart")),
                constraints=[batch_time() <= 900.0], max_runs=8, popsize=4, seed=5,
                progress=False, program=program, resolution=1.0)
    here = optimise(plan, jobs=2, **args)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        there = optimise(plan, executor=client.get_executor(), **args)
    assert there.feasible and there.values == here.values and there.value == here.value
    # The same evaluations in the same order, plans that cannot be made included.
    for column in ("reflux_ratio", "objective", "feasible", "runs"):
        np.testing.assert_array_equal(there.history[column], here.history[column])
