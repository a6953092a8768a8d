"""The outcome of every test of a pytest run, kept for CTest's entry of each test.

As a pytest plugin (``-p pytest_results --results FILE``): writes FILE, a JSON object that
maps each test's node id to its outcome ("passed", "failed", "skipped") and what pytest
reported of it; the run then ends with status 0 when its tests ran, failed or not, since
every test's own entry tells its outcome.

As a script (``pytest_results.py FILE NODEID``): prints what was reported of the test and
ends with status 0 when it passed, 77 when it was skipped, 1 when it failed or did not run.
"""

import json
import os
import sys

SKIPPED = 77


def pytest_addoption(parser):
    parser.addoption("--results", help="the JSON file of every test's outcome")


def pytest_configure(config):
    path = config.getoption("results")
    if path:
        config.pluginmanager.register(Results(path), "pytest_results_file")


class Results:
    def __init__(self, path):
        self.path = path
        self.outcomes = {}
        if os.path.exists(path):
            os.remove(path)  # a run that breaks off leaves no outcomes of an earlier one

    def pytest_runtest_logreport(self, report):
        # A failure or a skip in any phase is the test's outcome; a pass only in the call.
        if getattr(report, "when", "call") != "call" and report.passed:
            return
        kept = self.outcomes.get(report.nodeid)
        if kept is not None and kept["outcome"] == "failed":
            return
        text = report.longreprtext
        if report.skipped and isinstance(report.longrepr, tuple):
            text = report.longrepr[2]
        self.outcomes[report.nodeid] = {"outcome": report.outcome, "report": text}

    def pytest_collectreport(self, report):
        # A file or folder skipped or broken as a whole: the outcome of every test in it.
        if not report.passed:
            self.pytest_runtest_logreport(report)

    def pytest_sessionfinish(self, session, exitstatus):
        with open(self.path, "w", encoding="utf-8") as out:
            json.dump(self.outcomes, out, indent=1)
        # Tests failed, or every one was skipped: their entries say so.
        if exitstatus == 1 or (exitstatus == 5 and self.outcomes):
            session.exitstatus = 0


def main(argv):
    path, nodeid = argv[1], argv[2]
    try:
        with open(path, encoding="utf-8") as f:
            outcomes = json.load(f)
    except OSError as e:
        print(f"no outcomes of the test run: {e}")
        return 1
    kept = outcomes.get(nodeid)
    if kept is None:
        # The outcome of the file or folder that holds the test, when that was skipped or broken.
        holders = [k for k in outcomes if nodeid.startswith((k + "::", k + "/"))]
        kept = outcomes[max(holders, key=len)] if holders else None
    if kept is None:
        print(f"{nodeid}: not run")
        return 1
    print(f"{nodeid}: {kept['outcome']}")
    if kept["report"]:
        print(kept["report"])
    return {"passed": 0, "skipped": SKIPPED}.get(kept["outcome"], 1)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
