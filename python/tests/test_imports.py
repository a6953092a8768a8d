"""The package's modules: each imports on its own in a fresh interpreter and gives every name
it exports, and the imports between them (at a module's top or inside a function) form no
cycle. Imports under ``if TYPE_CHECKING:`` never run and are left out."""

import ast
import importlib.util
from pathlib import Path
import subprocess
import sys

import pytest

from conftest import SOURCE

PACKAGE = SOURCE / "python" / "batchrect"


def module_names(package: Path) -> dict[str, Path]:
    """{dotted name: file} of every module of ``package`` (a folder), its own included."""
    out = {}
    for path in sorted(package.rglob("*.py")):
        parts = list(path.relative_to(package.parent).with_suffix("").parts)
        if parts[-1] == "__init__":
            parts.pop()
        out[".".join(parts)] = path
    return out


def _runs(node: ast.If) -> bool:
    """False for ``if TYPE_CHECKING:`` (or ``typing.TYPE_CHECKING``): a block only a type
    checker reads."""
    test = node.test
    return not ((isinstance(test, ast.Name) and test.id == "TYPE_CHECKING")
                or (isinstance(test, ast.Attribute) and test.attr == "TYPE_CHECKING"))


def _imports(tree: ast.AST):
    """Every import statement that can run: the bodies of ``if TYPE_CHECKING:`` skipped,
    their ``else`` kept."""
    for node in ast.iter_child_nodes(tree):
        if isinstance(node, (ast.Import, ast.ImportFrom)):
            yield node
        if isinstance(node, ast.If) and not _runs(node):
            for child in node.orelse:
                yield from _imports(ast.Module(body=[child], type_ignores=[]))
            continue
        yield from _imports(node)


def import_graph(package: Path) -> dict[str, set[str]]:
    """{module: the package's modules it imports}: ``from . import x`` names the module
    ``x`` where it is one, else the package; a parent package imported only because a
    module inside it is, is not an edge."""
    modules = module_names(package)
    graph: dict[str, set[str]] = {name: set() for name in modules}
    for name, path in modules.items():
        here = name if path.name == "__init__.py" else name.rpartition(".")[0]
        for node in _imports(ast.parse(path.read_text(), str(path))):
            if isinstance(node, ast.Import):
                targets = [a.name for a in node.names]
            else:
                if node.level:
                    base = here.split(".")[:len(here.split(".")) - node.level + 1]
                    base_name = ".".join(base + ([node.module] if node.module else []))
                else:
                    base_name = node.module or ""
                targets = [f"{base_name}.{a.name}" if f"{base_name}.{a.name}" in modules
                           else base_name for a in node.names]
            graph[name] |= {t for t in targets if t in modules and t != name}
    return graph


def cycles(graph: dict[str, set[str]]) -> list[list[str]]:
    """The cycles a depth-first search meets, each once (its modules in import order, the
    first repeated at the end): at least one through every group of modules that import
    each other."""
    found, done, path = [], set(), []

    def visit(node):
        path.append(node)
        for nxt in sorted(graph[node]):
            if nxt in path:
                cycle = path[path.index(nxt):] + [nxt]
                if not any(set(cycle) == set(c) for c in found):
                    found.append(cycle)
            elif nxt not in done:
                visit(nxt)
        path.pop()
        done.add(node)

    for node in sorted(graph):
        if node not in done:
            visit(node)
    return found


def _flask() -> bool:
    return importlib.util.find_spec("flask") is not None


@pytest.mark.parametrize("module", sorted(module_names(PACKAGE)))
def test_each_module_imports_on_its_own(module):
    if module.startswith("batchrect.web") and not _flask():
        pytest.skip("no Flask (python3-flask): the web application cannot be imported")
    code = ("import importlib, sys\n"
            f"m = importlib.import_module({module!r})\n"
            "missing = [n for n in getattr(m, '__all__', []) if not hasattr(m, n)]\n"
            "sys.exit(f'exported but missing: {missing}' if missing else 0)\n")
    done = subprocess.run([sys.executable, "-c", code], cwd=SOURCE / "python",
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr


def test_the_package_imports_form_no_cycle():
    graph = import_graph(PACKAGE)
    assert graph["batchrect.task"] and graph["batchrect.web.app"]  # the walk reads imports
    assert cycles(graph) == [], " / ".join(" -> ".join(c) for c in cycles(graph))


def test_a_cycle_through_an_import_in_a_function_is_found(tmp_path):
    package = tmp_path / "pkg"
    (package / "sub").mkdir(parents=True)
    files = {
        "__init__.py": "from .a import A\n",
        "a.py": "from . import b\nA = 1\n",
        "b.py": ("from typing import TYPE_CHECKING\n"
                 "if TYPE_CHECKING:\n    from .a import A\n"
                 "def f():\n    from .sub.c import C\n    return C\n"),
        "sub/__init__.py": "",
        "sub/c.py": "from .. import a\nC = 2\n",
        "d.py": "import typing\nif typing.TYPE_CHECKING:\n    from . import e\n",
        "e.py": "from .d import x\n",
    }
    for name, text in files.items():
        (package / name).write_text(text)
    graph = import_graph(package)
    assert graph["pkg.b"] == {"pkg.sub.c"} and graph["pkg.d"] == set()
    assert cycles(graph) == [["pkg.a", "pkg.b", "pkg.sub.c", "pkg.a"]]
