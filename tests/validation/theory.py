"""Textbook theory of the column, computed from the model's component data alone.

Nothing here calls the program or reads its output: the constants are the built-in table (each
the single-precision value of its decimal), the relations are Raoult's law on pseudo-component
mass fractions, the bubble point, the stage balances and their limits (total reflux, Rayleigh).
Everything is plain double-precision numpy, solved to far below the program's tolerances.
"""
import numpy as np

NKOMP = 10
KBASE = 8  # the base component, counted from 1

_f32 = lambda values: np.array(values, dtype=np.float32).astype(np.float64)

ANTA = _f32([5.15853, 4.3256, 5.2473, 4.9017, 5.04272, 4.73561, 4.9708347, 5.08354, 4.68206, 5.18932])
ANTB = _f32([1581.34, 1245.702, 1600.3, 1357.427, 1441.869, 1236.991, 1351.555, 1665, 1642.54, 1559.43])
ANTC = _f32([-33.5, -55.189, -46.424, -75.814, -74.299, -101.528, -93.34, -45.622, -39.764, -67.465])
AZPC = _f32([100, 91.8, 95.6, 88, 71.7, 85, 55.5, 100, 100, 50.4])

KELVIN = 273.15
B8 = KBASE - 1  # index of the base component in a 0-based array
OTHERS = np.arange(NKOMP) != B8


def pure_boiling_point(i):
    """Temperature (K) at which pseudo-component i (0-based) alone has the column pressure."""
    return ANTB[i] / ANTA[i] - ANTC[i]


def vapour_pressure(T, a=ANTA, b=ANTB, c=ANTC):
    """P_i(T) in units of the column pressure, log10 P = A - B/(T + C); T broadcast over the last axis."""
    T = np.asarray(T, dtype=float)[..., None]
    return 10.0 ** (a - b / (T + c))


def bubble_point(x, a=ANTA, b=ANTB, c=ANTC):
    """Bubble-point temperature (K) of each row of pseudo-component fractions x (..., 10):
    sum_i x_i P_i(T) = 1, by Newton's method from the base component's boiling point."""
    x = np.asarray(x, dtype=float)
    T = np.full(x.shape[:-1], 373.15)
    for _ in range(100):
        p = vapour_pressure(T, a, b, c)
        f = (x * p).sum(-1) - 1.0
        df = (x * p * np.log(10.0) * b / (T[..., None] + c) ** 2).sum(-1)
        step = f / df
        T = T - np.clip(step, -20.0, 20.0)
        if np.all(np.abs(step) < 1e-11):
            return T
    raise ArithmeticError("no bubble point")


def equilibrium_vapour(x, a=ANTA, b=ANTB, c=ANTC):
    """(T, y): bubble point and the vapour in equilibrium, y_i = K_i x_i with K_i = P_i(T)."""
    T = bubble_point(x, a, b, c)
    return T, vapour_pressure(T, a, b, c) * x


def to_pseudo(c):
    """Mass percentages of the components -> mass fractions of the pseudo-components.
    Pseudo-component i is AZPC_i % component i and the rest base component; the base fraction is
    what the other pseudo-components leave of component 8 (it may be negative)."""
    c = np.asarray(c, dtype=float)
    a = c / AZPC
    a[..., B8] = c[..., B8] / 100.0 - (a[..., OTHERS] - c[..., OTHERS] / 100.0).sum(-1)
    return a


def to_percent(a):
    """Pseudo-component fractions -> mass percentages of the components (inverse of to_pseudo)."""
    a = np.asarray(a, dtype=float)
    c = a * AZPC
    c[..., B8] = 100.0 * a[..., B8] + (100.0 * a[..., OTHERS] - c[..., OTHERS]).sum(-1)
    return c


def total_reflux_profile(x1, stages):
    """Liquid on each of `stages` equilibrium stages at total reflux, from the cube liquid x1 up:
    the liquid on a stage is the vapour of the stage below (operating line y_j = x_{j+1}).
    Returns (x, T, y) for the stages, y[-1] being the vapour to the condenser."""
    xs, Ts, ys = [np.asarray(x1, dtype=float)], [], []
    for _ in range(stages):
        T, y = equilibrium_vapour(xs[-1])
        Ts.append(T)
        ys.append(y)
        xs.append(y)
    return np.array(xs[:-1]), np.array(Ts), np.array(ys)


def total_reflux_steady_state(charge_pct, charge_g, holdup_g, trays):
    """Steady state at total reflux of a column charged with charge_g of charge_pct: the trays take
    their hold-up from the charge, and the cube's liquid is what the inventory leaves once the trays
    hold the total-reflux profile. Returns (x, T, y) for the cube and the trays."""
    x0 = to_pseudo(charge_pct)
    cube_g = charge_g - trays * holdup_g
    x1 = x0.copy()
    for _ in range(200):
        x, T, y = total_reflux_profile(x1, trays + 1)
        new = (charge_g * x0 - holdup_g * x[1:].sum(0)) / cube_g
        if np.max(np.abs(new - x1)) < 1e-15:
            break
        x1 = new
    return total_reflux_profile(x1, trays + 1)


def rayleigh(charge_pct, start_g, end_g, steps=4000):
    """Simple (Rayleigh) distillation of a still from start_g down to end_g: the vapour drawn is in
    equilibrium with the still's liquid, d x / d ln M = y - x. Classical Runge-Kutta in ln M.
    Returns (still liquid, distillate collected), both in pseudo-component fractions."""
    x0 = to_pseudo(charge_pct)
    x = x0.copy()
    h = (np.log(end_g) - np.log(start_g)) / steps

    def f(x):
        return equilibrium_vapour(x)[1] - x

    for _ in range(steps):
        k1 = f(x)
        k2 = f(x + 0.5 * h * k1)
        k3 = f(x + 0.5 * h * k2)
        k4 = f(x + h * k3)
        x = x + h / 6.0 * (k1 + 2 * k2 + 2 * k3 + k4)
    distillate = (start_g * x0 - end_g * x) / (start_g - end_g)
    return x, distillate


def column_transient(charge_pct, charge_g, holdup_g, trays, qp, fl, times, h=0.04, fault=None):
    """The column's component balances integrated from a fresh charge (classical Runge-Kutta, step
    h min): the cube and the receiver as vessels whose contents m = M x change by what flows in
    and out, every tray as a fixed hold-up; reflux and distillate have the top tray's vapour.
        cube      d(M_K x_1)/dt = FL x_2 - QP y_1,            M_K = M_K0 - D t
        tray j    LZ dx_j/dt   = QP (y_{j-1} - y_j) + FL (x_{j+1} - x_j), x_{top+1} = y_top
        receiver  d(M_D x_D)/dt = D y_top,                    M_D = M_D0 + D t
    Returns the liquid of the cube, the trays and the receiver (pseudo-component fractions) at each
    of `times` (multiples of h), with M_D0 = 1e-5 g of the charge's composition.
    `fault` puts one deliberate error into the balances, to show what a check would see of it:
    "tray flows swapped" (QP and FL exchanged on the trays) or "reflux of the top tray's liquid"."""
    d = qp - fl
    x0 = to_pseudo(charge_pct)
    cube0, receiver0 = charge_g - trays * holdup_g, 1e-5

    def rate(t, m_cube, x_trays, m_receiver):
        x = np.vstack([m_cube / (cube0 - d * t), x_trays])
        y = equilibrium_vapour(x)[1]
        reflux = x_trays[-1] if fault == "reflux of the top tray's liquid" else y[-1]
        above = np.vstack([x_trays[1:], reflux])     # liquid arriving on each tray
        up, down = (fl, qp) if fault == "tray flows swapped" else (qp, fl)
        return (fl * x_trays[0] - qp * y[0],
                (up * (y[:-1] - y[1:]) + down * (above - x_trays)) / holdup_g,
                d * y[-1])

    state = [cube0 * x0, np.tile(x0, (trays, 1)), receiver0 * x0]
    t, out = 0.0, []
    for end in times:
        while t < end - 1e-9:
            k1 = rate(t, *state)
            k2 = rate(t + h / 2, *(s + h / 2 * k for s, k in zip(state, k1)))
            k3 = rate(t + h / 2, *(s + h / 2 * k for s, k in zip(state, k2)))
            k4 = rate(t + h, *(s + h * k for s, k in zip(state, k3)))
            state = [s + h / 6 * (a + 2 * b + 2 * c + e) for s, a, b, c, e in zip(state, k1, k2, k3, k4)]
            t += h
        out.append(np.vstack([state[0] / (cube0 - d * t), state[1], state[2] / (receiver0 + d * t)]))
    return out
