"""The console's fields, for comparing full-precision values with the records printed."""


def f_field(x: float, width: int, decimals: int) -> str:
    """Fw.d"""
    text = f"{x:{width}.{decimals}f}"
    return "*" * width if len(text) > width else text


def e_field(x: float, width: int = 14, digits: int = 8) -> str:
    """Ew.d: 0.dddddddddE+ee, without the leading zero when a sign takes its place."""
    if x == 0:
        body = "0." + "0" * digits + "E+00"
    else:
        mantissa, exponent = f"{abs(x):.{digits - 1}e}".split("e")
        body = "0." + mantissa.replace(".", "") + f"E{int(exponent) + 1:+03d}"
        if x < 0:
            body = "-" + (body[1:] if len(body) >= width else body)
    return body.rjust(width)
