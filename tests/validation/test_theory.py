"""The theory itself, on the component data's own stated examples."""
import numpy as np
import pytest

import theory as th


def test_base_component_boils_at_the_column_pressure():
    x = np.zeros(10)
    x[th.B8] = 1.0
    assert th.bubble_point(x) == pytest.approx(373.1497, abs=1e-4)


@pytest.mark.parametrize("percent, pseudo", [
    ([0, 0, 95.6, 0, 0, 0, 0, 4.4, 0, 0], {3: 1.0, 8: 0.0}),            # exactly pseudo-component 3
    ([0, 0, 100, 0, 0, 0, 0, 0, 0, 0], {3: 100 / 95.6, 8: 1 - 100 / 95.6}),  # richer than it: negative base
    ([0, 0, 0, 0, 0, 0, 0, 100, 0, 0], {8: 1.0}),
])
def test_pseudo_components_and_back(percent, pseudo):
    a = th.to_pseudo(percent)
    expected = np.zeros(10)
    for i, v in pseudo.items():
        expected[i - 1] = v
    np.testing.assert_allclose(a, expected, atol=1e-6)
    np.testing.assert_allclose(th.to_percent(a), percent, atol=1e-12)


def test_equilibrium_vapour_sums_to_one_and_is_richer_in_the_lighter():
    x = th.to_pseudo([2, 3, 40, 2, 3, 2, 2, 42, 2, 2])
    T, y = th.equilibrium_vapour(x)
    assert y.sum() == pytest.approx(1.0, abs=1e-12)
    assert y[0] / x[0] > y[2] / x[2] > y[th.B8] / x[th.B8] > y[8] / x[8]


def test_total_reflux_profile_keeps_the_inventory():
    charge = [2, 3, 40, 2, 3, 2, 2, 42, 2, 2]
    x, T, y = th.total_reflux_steady_state(charge, 5000.0, 12.0, 9)
    inventory = (5000.0 - 9 * 12.0) * x[0] + 12.0 * x[1:].sum(0)
    np.testing.assert_allclose(inventory, 5000.0 * th.to_pseudo(charge), atol=1e-10)
    np.testing.assert_allclose(y[:-1], x[1:])
    assert np.all(np.diff(T) < 0)  # colder up the column


def test_rayleigh_of_a_single_component_changes_nothing():
    x, d = th.rayleigh([0, 0, 0, 0, 0, 0, 0, 100, 0, 0], 1000.0, 500.0, steps=50)
    np.testing.assert_allclose(th.to_percent(x), th.to_percent(d))


def test_every_charge_without_negative_percentages_boils_in_the_search_range():
    # sum x P - 1 is linear in the percentages at a fixed temperature, so it is enough that every
    # component alone is below the column pressure at 300 K and above it at 450 K
    for i in range(10):
        c = np.zeros(10)
        c[i] = 100.0
        x = th.to_pseudo(c)
        assert (x * th.vapour_pressure(300.0)).sum() < 1 < (x * th.vapour_pressure(450.0)).sum()
