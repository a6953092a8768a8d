"""The README's two commands share the folder `build`, whose CMake cache keeps an option once
given: the first builds the program alone (tests off), so the second must switch the tests on
by name, or run after the first it builds and runs none. Each installs what its build needs
first (tools/setup.sh) and runs in a subshell, so that pasted together the second does not run
in the folder where the first ended. CI runs the second line as it stands.

Usage: readme_commands.py SOURCE_DIR   (exit 1 with the reason when a rule is broken)
"""
import re
import sys
from pathlib import Path


def main(source: Path) -> int:
    readme = (source / "README.md").read_text()
    block = re.search(r"```\n(.*?)```", readme, re.S)
    lines = block.group(1).splitlines() if block else []
    problems = []
    if len(lines) != 2:
        problems.append(f"README's first block holds {len(lines)} lines, not the two commands")
    else:
        first, second = lines
        for name, line, value in (("first", first, "OFF"), ("second", second, "ON")):
            if "-B build " not in line:
                problems.append(f"the {name} command does not configure the folder build")
            if f"-DBATCHRECT_TESTS={value}" not in line:
                problems.append(f"the {name} command does not give -DBATCHRECT_TESTS={value}")
            if not line.startswith("(tools/setup.sh ") or not line.endswith(")"):
                problems.append(f"the {name} command is not a subshell that starts with tools/setup.sh")
        if "ctest --test-dir build" not in second:
            problems.append("the second command runs no tests")
        ci = (source / ".ci" / "run").read_text().splitlines()
        if second not in ci:
            problems.append(".ci/run does not run the README's second command as it stands")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1])))
