"""Liquids outside the model, as the guide shows them: the program still follows the theory."""
import numpy as np
import pytest

import model_examples as ex
import theory as th


def test_a_component_alone_boils_below_its_pseudo_component_and_its_vapour_holds_the_base():
    run = ex.charged_pure(3)
    x = th.to_pseudo(ex.pure(3))
    assert x[th.B8] < 0  # 100 % is more than pseudo-component 3 holds
    T, y = th.equilibrium_vapour(x)
    start = run.intervals[0]
    assert start.top_c == pytest.approx(T - th.KELVIN, abs=0.0051)
    assert start.top_c < th.pure_boiling_point(2) - th.KELVIN - 0.5
    assert start.top_vapour[th.B8] == pytest.approx(th.to_percent(y)[th.B8], rel=1e-5)
    cube = run.states["out.txt"].liquid[0]
    assert cube[2] > 100.0 and cube[th.B8] < 0.0  # the trays took base component from the cube


@pytest.mark.parametrize("charge, marker_c", [
    ([-30.0, 0, 0, 0, 0, 0, 0, 0, 130.0, 0], 450.0 - th.KELVIN),  # residual negative at both ends
    ([700.0, 0, 0, 0, 0, 0, 0, 0, -600.0, 0], -th.KELVIN),        # positive at both ends
])
def test_no_bubble_point_in_the_search_range_shows_the_markers(charge, marker_c):
    x = th.to_pseudo(charge)
    residual = [(x * th.vapour_pressure(T)).sum() - 1 for T in (300.0, 450.0)]
    assert np.sign(residual[0]) == np.sign(residual[1])
    state = ex.no_bubble_point(charge, 0.0)
    np.testing.assert_allclose(state.boiling_c, marker_c, atol=0.005)
    # the vapour is x P at 450 K, not a vapour in equilibrium
    np.testing.assert_allclose(state.vapour[0].sum(), th.to_percent(x * th.vapour_pressure(450.0)).sum(), rtol=1e-6)
