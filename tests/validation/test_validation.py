"""The program against textbook theory: one test per check, and one per check showing that its
tolerance would catch the fault the check is meant for."""
from functools import lru_cache

import pytest

import checks


@lru_cache(maxsize=None)
def rows_of(check):
    return tuple(check())


def describe(row):
    return (f"{row.check} ({row.task}): {row.quantity}: theory {row.theory}, program {row.program}, "
            f"deviation {row.deviation:.3g} > tolerance {row.tolerance:.3g}")


@pytest.mark.parametrize("check", checks.CHECKS, ids=lambda c: c.__name__)
def test_program_agrees_with_theory(check):
    failures = [describe(r) for r in rows_of(check) if not r.passed]
    assert not failures, "\n".join(failures)


@pytest.mark.parametrize("check", [c for c in checks.CHECKS if c is not checks.order_of_cuts],
                         ids=lambda c: c.__name__)
def test_tolerance_catches_a_fault(check):
    faulted = [r for r in rows_of(check) if r.fault_deviation is not None]
    assert faulted
    for r in faulted:
        assert r.fault_deviation > 10 * r.tolerance, f"{r.quantity}: {r.fault} gives only {r.fault_deviation:.3g}"
