"""Writes the Python package's API reference (Markdown) from its own signatures and docstrings.

    PYTHONPATH=python /usr/bin/python3 tools/api_reference.py > docs/api.md

Every name of ``batchrect.__all__`` and of the public modules' ``__all__``, in that order:
its signature with the type hints as written, then its docstring; a class's public methods
and properties follow it.
"""

from __future__ import annotations

import importlib
import inspect
import sys

MODULES = ["batchrect", "batchrect.result", "batchrect.profile", "batchrect.plotting",
           "batchrect.runner", "batchrect.study", "batchrect.task", "batchrect.concentration",
           "batchrect.errors", "batchrect.cuts", "batchrect.conditions", "batchrect.report",
           "batchrect.sweep", "batchrect.measures", "batchrect.optimise", "batchrect.plan_file",
           "batchrect.web"]


def signature(obj) -> str:
    try:
        return str(inspect.signature(obj))
    except (TypeError, ValueError):
        return ""


def doc(obj) -> str:
    """The docstring as it reads in a terminal's help(), in a block of its own (its numpydoc
    sections would otherwise read as Markdown headings)."""
    text = (inspect.getdoc(obj) or "(no description)").strip()
    return "```text\n" + text + "\n```"


def summary(module) -> str:
    return (inspect.getdoc(module) or "").split("\n\n")[0]


def members(cls) -> list[tuple[str, object]]:
    out = []
    for name, value in vars(cls).items():
        if name.startswith("_") and name not in ("__getitem__", "__len__"):
            continue
        if inspect.isfunction(value) or isinstance(value, (property, classmethod, staticmethod)):
            out.append((name, value))
    return out


def entry(qualified: str, obj) -> list[str]:
    lines = []
    if inspect.isclass(obj):
        lines += [f"### class `{qualified}{signature(obj)}`", "", doc(obj), ""]
        for name, value in members(obj):
            if isinstance(value, property):
                lines += [f"#### property `{qualified}.{name}`", "", doc(value), ""]
            else:
                target = value.__func__ if isinstance(value, (classmethod, staticmethod)) else value
                lines += [f"#### `{qualified}.{name}{signature(target)}`", "", doc(target), ""]
    elif callable(obj):
        lines += [f"### `{qualified}{signature(obj)}`", "", doc(obj), ""]
    else:
        lines += [f"### `{qualified}` = `{obj!r}`", ""]
    return lines


def main() -> int:
    out = ["# batchrect: Python API reference", "",
           "Generated from the package's signatures and docstrings by",
           "`PYTHONPATH=python /usr/bin/python3 tools/api_reference.py > docs/api.md`; the guide",
           "is [python.md](python.md). Calculations, components and stages are numbered from 1,",
           "as the program numbers them; numpy arrays index from 0.", ""]
    seen: set[int] = set()
    for module_name in MODULES:
        try:
            module = importlib.import_module(module_name)
        except ImportError:
            continue
        names = [n for n in getattr(module, "__all__", []) if n != "__version__"]
        items = [(n, getattr(module, n)) for n in names if hasattr(module, n)]
        items = [(n, o) for n, o in items if id(o) not in seen or not (callable(o))]
        if not items:
            continue
        out += [f"## `{module_name}`", "", summary(module), ""]
        for name, obj in items:
            if callable(obj):
                seen.add(id(obj))
            out += entry(f"{module_name}.{name}", obj)
    sys.stdout.write("\n".join(out).rstrip("\n") + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
