"""Print the table of slopes of the power of ten's settling path (src/model/fast/pow10s_fine.cpp).

Entry j is 2^(j/256) ln 2 / 256 as a pair: the high part rounded to 26 significant bits, so
that its product with half of a split double is exact, and the nearest double to the rest.
80-digit decimal arithmetic; run with /usr/bin/python3 and paste the output over the table.
"""
from decimal import Decimal, getcontext

getcontext().prec = 80


def round_to_bits(x: Decimal, bits: int) -> float:
    """x rounded to nearest with `bits` significant bits, as a float (exact)."""
    m, e = __import__("math").frexp(float(x))
    unit = Decimal(2) ** (e - bits)
    return float((x / unit).to_integral_value() * unit)


def main() -> None:
    ln2 = Decimal(2).ln()
    for j in range(256):
        slope = (ln2 * j / 256).exp() * ln2 / 256
        high = round_to_bits(slope, 26)
        low = float(slope - Decimal(high))
        print(f"    {high.hex()}, {low.hex()},")


if __name__ == "__main__":
    main()
