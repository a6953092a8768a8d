"""The validation checks: each runs the program on a small task, computes the same quantity from
theory alone, and returns rows of (quantity, theory, program, deviation, tolerance, fault).

`fault` is the deviation the same comparison shows when the theory is given one deliberate error
of the kind the check is meant to catch (a wrong constant, a sign, a swapped flow, a missing
hold-up term); a check is only worth its name when that deviation is far beyond the tolerance.
The tests (test_validation.py) and the guide's table (table.py) both use these functions.
"""
from dataclasses import dataclass
from functools import lru_cache

import numpy as np

import runs
import theory as th

DEFAULT_CHARGE = [2.0, 3.0, 40.0, 2.0, 3.0, 2.0, 2.0, 42.0, 2.0, 2.0]  # the README's example
AZPC_DECIMAL = [100, 91.8, 95.6, 88, 71.7, 85, 55.5, 100, 100, 50.4]
A_FAULT = "A of one component 0.001 too large"


@dataclass
class Row:
    check: str
    task: str
    quantity: str
    theory: float
    program: float
    deviation: float
    tolerance: float
    fault: str = ""
    fault_deviation: float = None

    @property
    def passed(self):
        return self.deviation <= self.tolerance


def pseudo_component_stages():
    """Eleven stages: stage k holds pseudo-component k alone (the receiver the base component)."""
    stages = []
    for k in range(11):
        i = k if k < 10 else th.B8
        c = [0.0] * 10
        c[i] = float(AZPC_DECIMAL[i])
        c[th.B8] += 100.0 - AZPC_DECIMAL[i]
        stages.append(c)
    return stages


MIXTURES = {  # liquids whose equilibrium vapour the K-value check reads
    "the example charge": DEFAULT_CHARGE,
    "ten components, 10 % each": [10.0] * 10,
    "component 3 and the base component, 50/50": [0, 0, 50, 0, 0, 0, 0, 50, 0, 0],
    "the light end (1, 2, 3)": [30, 30, 40, 0, 0, 0, 0, 0, 0, 0],
    "the heavy end (7, 8, 9, 10)": [0, 0, 0, 0, 0, 0, 30, 30, 20, 20],
}


@lru_cache(maxsize=None)
def equilibrium_run():
    """Task `equilibrium`: a saved state of 10 stages + receiver holding the ten pseudo-components
    alone, then the mixtures, read back at time 0 (no integration), mode 13."""
    first = runs.Task(10, 12.0, [runs.Calculation(0.0, 1, 50.0, 50.0, fresh=False)],
                      {"in.txt": runs.state_file(1000.0, 0.0, 0.0, pseudo_component_stages())})
    mixtures = list(MIXTURES.values())
    stages = mixtures + [mixtures[-1]] * (11 - len(mixtures))
    second = runs.Task(10, 12.0, [runs.Calculation(0.0, 1, 50.0, 50.0, fresh=False)],
                       {"in.txt": runs.state_file(1000.0, 0.0, 0.0, stages)})
    return runs.run(first).states["out.txt"], runs.run(second).states["out.txt"]


def pure_boiling_points():
    state, _ = equilibrium_run()
    rows = []
    for i in range(10):
        theory = th.pure_boiling_point(i) - th.KELVIN
        wrong = th.ANTB[i] / (th.ANTA[i] + 0.001) - th.ANTC[i] - th.KELVIN
        # printed to 0.01 deg C, found to 1e-4 K
        rows.append(Row("pure boiling points", "equilibrium", f"pseudo-component {i + 1} alone (deg C)",
                        theory, state.boiling_c[i], abs(state.boiling_c[i] - theory), 0.005 + 1e-4,
                        A_FAULT, abs(state.boiling_c[i] - wrong)))
    return rows


def k_values():
    """y/x of the vapour block against Raoult's K_i = P_i(T) at the bubble point found by theory."""
    _, state = equilibrium_run()
    rows = []
    for k, (name, charge) in enumerate(MIXTURES.items()):
        x = th.to_pseudo(charge)
        T, _ = th.equilibrium_vapour(x)
        rows.append(Row("K-values", "equilibrium", f"{name}: bubble point (deg C)", T - th.KELVIN,
                        state.boiling_c[k], abs(state.boiling_c[k] - (T - th.KELVIN)), 0.005 + 1e-4))
        K = th.vapour_pressure(T)
        present = x > 0
        K_program = th.to_pseudo(state.vapour[k])[present] / x[present]
        worst = np.argmax(np.abs(K_program / K[present] - 1))
        # the fault: A of the liquid's main component (other than the base) 0.001 too large
        main = np.argmax(np.where(th.OTHERS, x, -1.0))
        a = th.ANTA.copy()
        a[main] += 0.001
        K_fault = th.vapour_pressure(th.bubble_point(x, a), a)[present]
        rows.append(Row("K-values", "equilibrium", f"{name}: y/x of component {np.flatnonzero(present)[worst] + 1} "
                        "(largest relative deviation)", K[present][worst], K_program[worst],
                        abs(K_program[worst] / K[present][worst] - 1), 1e-5,
                        A_FAULT, float(np.max(np.abs(K_program / K_fault - 1)))))
    return rows


def total_reflux_run():
    """Task `total-reflux`: the example charge, 5000 g, in a cube and nine trays of 12 g (ten
    equilibrium stages), 300 min at total reflux (50 g/min up and down), mode 13."""
    task = runs.Task(10, 12.0, [runs.Calculation(300.0, 1, 50.0, 50.0)],
                     {"in.txt": runs.charge_file(5000.0, DEFAULT_CHARGE)})
    return runs.run(task).states["out.txt"]


TOL = 1e-5  # the accuracy the program asks of its integrator, in mass fractions


def total_reflux():
    state = total_reflux_run()
    stages = 10  # the cube and nine trays
    liquid, vapour = state.liquid[:stages], state.vapour[:stages]
    xp, yp = th.to_pseudo(liquid), th.to_pseudo(vapour)
    x, T, y = th.total_reflux_steady_state(DEFAULT_CHARGE, 5000.0, 12.0, stages - 1)
    shift = float(np.max(np.abs(yp[:-1] - xp[1:])))
    rows = [Row("total reflux", "total-reflux", "operating line y(j) = x(j+1): largest difference over the "
                "stages and pseudo-components (mass fraction)", 0.0, shift, shift, 5 * TOL,
                "vapour compared with its own stage's liquid", float(np.max(np.abs(yp[:-1] - xp[:-1]))))]
    # the profile from the charge alone; the fault: trays' hold-up not taken from the charge
    x_no_holdup, _, y_no_holdup = th.total_reflux_profile(th.to_pseudo(DEFAULT_CHARGE), stages)
    deviation = float(np.max(np.abs(x - xp)))
    rows.append(Row("total reflux", "total-reflux", "liquid of every stage against the steady state computed from "
                    "the charge: largest difference (mass fraction)", 0.0, deviation, deviation, 5 * TOL,
                    "trays' hold-up not taken from the charge", float(np.max(np.abs(x_no_holdup - xp)))))
    top = th.to_percent(y[-1])
    rows.append(Row("total reflux", "total-reflux", "distillate (vapour of the top tray), component 3 (%)",
                    top[2], vapour[-1][2], abs(vapour[-1][2] - top[2]), 100 * 5 * TOL,
                    "trays' hold-up not taken from the charge", abs(vapour[-1][2] - th.to_percent(y_no_holdup[-1])[2])))
    # Fenske: separation of a key pair between the cube's liquid and the distillate
    yp = yp[-1]
    P = th.vapour_pressure(th.bubble_point(xp))  # each stage's K at its own bubble point
    for light, heavy in ((3, 5), (3, 8)):
        i, j = light - 1, heavy - 1
        S_program = (yp[i] / yp[j]) / (xp[0][i] / xp[0][j])
        S_theory = (y[-1][i] / y[-1][j]) / (x[0][i] / x[0][j])
        alpha = P[:, i] / P[:, j]
        rows.append(Row("Fenske", "total-reflux", f"separation of {light} from {heavy}, "
                        f"(y{light}/y{heavy}) distillate / (x{light}/x{heavy}) cube", S_theory, S_program,
                        abs(S_program / S_theory - 1), 1e-4,
                        "one stage too few", abs(S_program / (S_theory / alpha[-1]) - 1)))
        n_exact = np.log(S_program) / np.mean(np.log(alpha))
        n_short = np.log(S_program) / np.log(np.sqrt(alpha[0] * alpha[-1]))
        rows.append(Row("Fenske", "total-reflux", f"N_min = ln S / ln alpha for {light}/{heavy}, with the exact "
                        "alpha of every stage", float(stages), n_exact, abs(n_exact - stages), 1e-3,
                        "shortcut alpha = sqrt(alpha_cube alpha_top)", abs(n_short - stages)))
    return rows


def material_balance_run():
    """Task `batch`: the example charge, 5000 g, a cube and three trays of 12 g, 800 min at
    50 g/min of vapour and 45 g/min of reflux: 4000 g distilled, in 80 intervals."""
    task = runs.Task(4, 12.0, [runs.Calculation(800.0, 80, 50.0, 45.0)],
                     {"in.txt": runs.charge_file(5000.0, DEFAULT_CHARGE)})
    return runs.run(task)


def material_balance():
    run = material_balance_run()
    state = run.states["out.txt"]
    amounts = np.array([state.cube_g, 12.0, 12.0, 12.0, state.receiver_g])
    charged = 5000.0 * np.array(DEFAULT_CHARGE) / 100.0
    held = (amounts[:, None] * state.liquid / 100.0).sum(0)
    worst = int(np.argmax(np.abs(held / charged - 1)))
    without_trays = (amounts[[0, -1], None] * state.liquid[[0, -1]] / 100.0).sum(0)
    rows = [Row("material balance", "batch", "cube and receiver at the end (g)", 5000.0 - 3 * 12.0,
                state.cube_g + state.receiver_g, abs(state.cube_g + state.receiver_g - 4964.0), 1e-3),
            Row("material balance", "batch", f"component {worst + 1}: held in all stages at the end / charged, "
                "largest relative deviation", charged[worst], held[worst], abs(held[worst] / charged[worst] - 1), 1e-6,
                "trays' hold-up left out", float(np.max(np.abs(without_trays / charged - 1)))),
            Row("material balance", "batch", "all components: mass at the end (g)", 5000.0, held.sum(),
                abs(held.sum() / 5000.0 - 1), 1e-6, "trays' hold-up left out", abs(without_trays.sum() / 5000.0 - 1))]
    return rows


RAYLEIGH_HOLDUP = 0.01


def rayleigh_run():
    """Task `rayleigh`: 1000 g of the example charge, one tray of 0.01 g, no reflux, 10 g/min for
    50 min: half the charge distilled."""
    task = runs.Task(2, RAYLEIGH_HOLDUP, [runs.Calculation(50.0, 10, 10.0, 0.0)],
                     {"in.txt": runs.charge_file(1000.0, DEFAULT_CHARGE)})
    return runs.run(task).states["out.txt"]


def rayleigh():
    state = rayleigh_run()
    start = 1000.0 - RAYLEIGH_HOLDUP
    still, distillate = (th.to_percent(v) for v in th.rayleigh(DEFAULT_CHARGE, start, start - 500.0, steps=500))
    fixed, _ = th.rayleigh(DEFAULT_CHARGE, start, start * np.exp(-500.0 / start), steps=500)
    rows = []
    for name, theory, program in (("cube", still, state.liquid[0]), ("receiver", distillate, state.liquid[-1])):
        k = int(np.argmax(np.abs(program - theory)))
        rows.append(Row("Rayleigh limit", "rayleigh", f"{name} after half the charge, component {k + 1} (%), "
                        "largest difference", theory[k], program[k], abs(program[k] - theory[k]), 1e-3,
                        "still's shrinking amount left out" if name == "cube" else "",
                        float(np.max(np.abs(program - th.to_percent(fixed)))) if name == "cube" else None))
    return rows


# By the pseudo-components' boiling points, which is also the order of their vapour pressures at
# every temperature from 50 to 123 deg C; 8 is the base component, spread over the pseudo-components.
VOLATILITY_ORDER = [1, 2, 3, 4, 5, 6, 7, 10, 9]


def cuts_run():
    """Task `cuts`: the batch of `batch` run on to 960 min, 4800 g of the 4964 g in the cube
    distilled, in 96 intervals."""
    task = runs.Task(4, 12.0, [runs.Calculation(960.0, 96, 50.0, 45.0)],
                     {"in.txt": runs.charge_file(5000.0, DEFAULT_CHARGE)})
    return runs.run(task)


def half_recovery_times(intervals, charge_g=5000.0, charge=DEFAULT_CHARGE):
    """Time at which half of each component's charge has reached the receiver (linear between records)."""
    t = np.array([r.time for r in intervals])
    recovered = np.array([r.receiver_g * r.receiver / 100.0 for r in intervals]) / (charge_g * np.array(charge) / 100.0)
    return {i + 1: float(np.interp(0.5, recovered[:, i], t)) if recovered[-1, i] >= 0.5 else np.inf
            for i in range(10)}



def order_of_cuts():
    run = cuts_run()
    t50 = half_recovery_times(run.intervals)
    order = sorted(VOLATILITY_ORDER, key=lambda i: t50[i])
    times = ", ".join(f"{i}: {t50[i]:.0f}" if np.isfinite(t50[i]) else f"{i}: -" for i in order)
    wrong = sum(1 for a, b in zip(order, VOLATILITY_ORDER) if a != b)
    spell = lambda seq: " ".join(map(str, seq))
    return [Row("order of the cuts", "cuts", "components (all but the base) by the time half their charge is in "
                f"the receiver, min ({times}); deviation: components out of place", spell(VOLATILITY_ORDER),
                spell(order), wrong, 0)]


def transient_run():
    """Task `transient`: 1000 g of the example charge, a cube and two trays of 12 g, 50 g/min of
    vapour and 40 g/min of reflux for 30 min, in 3 intervals."""
    task = runs.Task(3, 12.0, [runs.Calculation(30.0, 3, 50.0, 40.0)],
                     {"in.txt": runs.charge_file(1000.0, DEFAULT_CHARGE)})
    return runs.run(task)


TRANSIENT_FAULTS = ("tray flows swapped", "reflux of the top tray's liquid")


def transient_views(states, intervals=None):
    """What the `transient` task shows of a sequence of column liquids (percentages, cube first)
    at 10, 20 and 30 min: the console's cube, receiver and top-tray vapour at 10 and 20 min, the
    output file's stages at 30 min. `intervals` are the console blocks when reading the program."""
    if intervals is not None:
        console = [(r.cube, r.receiver, r.top_vapour) for r in intervals[1:]]
    else:
        console = [(x[0], x[-1], th.to_percent(th.equilibrium_vapour(th.to_pseudo(x[-2]))[1])) for x in states[:2]]
    final = states[-1]
    return {"cube": [c[0] for c in console] + [final[0]],
            "trays": [final[1:-1]],
            "receiver": [c[1] for c in console] + [final[-1]],
            "distillate (top-tray vapour)": [c[2] for c in console]}


def column_dynamics():
    """The stages' compositions while the column starts up and draws, against the component
    balances integrated by theory from the same charge."""
    run = transient_run()
    args = (DEFAULT_CHARGE, 1000.0, 12.0, 2, 50.0, 40.0, [10.0, 20.0, 30.0])
    program = transient_views([run.states["out.txt"].liquid], run.intervals)
    theory = transient_views([th.to_percent(x) for x in th.column_transient(*args)])
    faulted = {f: transient_views([th.to_percent(x) for x in th.column_transient(*args, fault=f)])
               for f in TRANSIENT_FAULTS}

    def largest(a, b):
        return max(float(np.max(np.abs(np.asarray(p) - np.asarray(q)))) for p, q in zip(a, b))

    rows = []
    for name in program:
        fault = min(TRANSIENT_FAULTS, key=lambda f: largest(program[name], faulted[f][name]))
        last_p, last_t = np.atleast_2d(program[name][-1])[-1], np.atleast_2d(theory[name][-1])[-1]
        where = {"trays": "on the top tray at 30", "distillate (top-tray vapour)": "at 20"}.get(name, "at 30")
        rows.append(Row("column dynamics", "transient", f"{name}: component 3 {where} min (%); deviation: largest "
                        "over the components, stages and times shown (percentage points)",
                        float(last_t[2]), float(last_p[2]), largest(program[name], theory[name]), 100 * 2 * TOL,
                        fault, largest(program[name], faulted[fault][name])))
    return rows


CHECKS = [pure_boiling_points, k_values, total_reflux, material_balance, rayleigh, order_of_cuts, column_dynamics]
