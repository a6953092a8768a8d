"""Runs the built program on small task folders and reads what it prints and writes.

The program is named by the environment variable BATCHRECT_PROGRAM (CTest passes the built
target), or else build/batchrect of this source tree. Every run happens in a fresh temporary
folder that is removed afterwards. The console and the output concentration files are parsed here
from their printed records, nothing else of the program is used.
"""
import os
import subprocess
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[2]


def program():
    return os.environ.get("BATCHRECT_PROGRAM") or str(ROOT / "build" / "batchrect")


@dataclass
class Calculation:
    """One block of the task file."""
    tend: float
    nstep: int
    qp: float
    fl: float
    fresh: bool = True
    emptyld: bool = False
    conc_in: str = "in.txt"
    conc_out: str = "out.txt"
    report: str = "rep.txt"
    chart: str = "chart.bmp"


@dataclass
class Task:
    """A task file (its header and calculations) and the input files it names."""
    ntar: int
    holdup: float
    calculations: list
    inputs: dict            # file name -> text
    mode: int = 13          # 13: the output concentration file carries the vapour of every stage
    newchart: bool = True

    def text(self):
        logical = lambda b: "T" if b else "F"
        lines = [f"{self.ntar} {self.holdup!r} {len(self.calculations)} {self.mode} {logical(self.newchart)}"]
        for c in self.calculations:
            lines += [f"{c.tend!r} {c.nstep} {logical(c.fresh)}",
                      f"{c.qp!r} {c.fl!r} {logical(c.emptyld)}",
                      f"{c.conc_in} {c.conc_out} {c.report} {c.chart}"]
            lines += [f"1.0 {10 * i}" for i in range(1, 11)]
        return "\n".join(lines) + "\n"


def charge_file(grams, percentages):
    """A fresh-start input: the charge of the cube and its composition."""
    return f"{grams!r}\n" + " ".join(repr(float(p)) for p in percentages) + "\n"


def state_file(cube_g, receiver_g, time, stages):
    """A continuation input: amounts, elapsed time and the composition of every stage."""
    rows = [f"{cube_g!r} {receiver_g!r} {time!r}"]
    rows += [" ".join(repr(float(p)) for p in stage) for stage in stages]
    return "\n".join(rows) + "\n"


@dataclass
class Interval:
    """One progress block of the console: the state at the start of an output interval."""
    time: float
    cube_g: float
    receiver_g: float
    top_c: float
    cube: np.ndarray
    receiver: np.ndarray
    top_vapour: np.ndarray


@dataclass
class State:
    """An output concentration file: the final state of a calculation."""
    cube_g: float
    receiver_g: float
    time: float
    holdup: float
    liquid: np.ndarray        # (stages, 10) percentages, cube first, receiver last
    boiling_c: np.ndarray     # boiling temperature of every stage but the receiver, deg C
    vapour: np.ndarray = None  # (stages, 10) percentages, when the run mode writes them


@dataclass
class Run:
    console: str
    intervals: list = field(default_factory=list)
    states: dict = field(default_factory=dict)


def _numbers(line):
    return [float(v) for v in line.split()]


def parse_console(text):
    lines = text.splitlines()
    intervals = []
    for n, line in enumerate(lines):
        words = line.split()
        if len(words) == 5 and "." in words[0] and words[4].isdigit() and n + 3 < len(lines):
            time, cube_g, receiver_g, top_c = map(float, words[:4])
            cube, receiver, vapour = (np.array(_numbers(lines[n + k])) for k in (1, 2, 3))
            intervals.append(Interval(time, cube_g, receiver_g, top_c, cube, receiver, vapour))
    return intervals


def parse_state(text):
    lines = text.splitlines()
    cube_g, receiver_g, time, holdup = _numbers(lines[0])
    liquid, boiling, n = [], [], 1
    while lines[n].strip():
        words = lines[n].replace("grad C", "").split()
        liquid.append([float(v) for v in words[:10]])
        if len(words) == 11:
            boiling.append(float(words[10]))
        n += 1
    vapour = None
    if n + 1 < len(lines) and lines[n + 1].strip() == "VAPOR":
        vapour = np.array([_numbers(l) for l in lines[n + 3:n + 3 + len(liquid)]])
    return State(cube_g, receiver_g, time, holdup, np.array(liquid), np.array(boiling), vapour)


def run(task):
    """Run the program on the task in a temporary folder; return its console and final states."""
    with tempfile.TemporaryDirectory(prefix="batchrect-validation-") as folder:
        folder = Path(folder)
        (folder / "task06.txt").write_text(task.text())
        for name, text in task.inputs.items():
            (folder / name).write_text(text)
        done = subprocess.run([program()], cwd=folder, capture_output=True, text=True, timeout=300)
        if done.returncode != 0:
            raise RuntimeError(f"the program ended with status {done.returncode}:\n{done.stdout}{done.stderr}")
        result = Run(done.stdout, parse_console(done.stdout))
        for c in task.calculations:
            if (folder / c.conc_out).exists():
                result.states[c.conc_out] = parse_state((folder / c.conc_out).read_text())
        return result
