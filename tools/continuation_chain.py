#!/usr/bin/env python3
"""How long a chain of continuations runs before the saved state's sums fail error 7.

Usage: continuation_chain.py PROGRAM FOLDER [CALCULATIONS] [--renormalise-every K]

Writes into FOLDER (which must not exist) the default example's charge and one task of
CALCULATIONS calculations (default 600): the first a fresh start of 60 min, every further one a
continuation of 60 min at total reflux from the state the one before saved, into the same file.
Runs PROGRAM there and prints the calculation that stopped, if any. With --renormalise-every K
the task is run in pieces of K calculations, the state renormalised between them with
renormalise_state.py.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COMPONENTS = "".join("1.0 %d\n" % (10 * i) for i in range(1, 11))
FRESH = "60.0 6 T\n50.0 45.0 F\nconc1.txt state.txt rep.txt chart.bmp\n" + COMPONENTS
CONTINUE = "60.0 6 F\n50.0 50.0 F\nstate.txt state.txt rep.txt chart.bmp\n" + COMPONENTS


def run_piece(program, folder, first, count):
    with open(os.path.join(folder, "task06.txt"), "w") as f:
        f.write("5 12.0 %d 0 T\n" % count + (FRESH if first else CONTINUE) + CONTINUE * (count - 1))
    with open(os.path.join(folder, "console.txt"), "w") as out:
        status = subprocess.call([program], cwd=folder, stdout=out, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "console.txt")) as f:
        records = f.read().splitlines()
    done = sum(1 for r in records if r.startswith(" NUMBER OF CALCULATIONS"))
    return status, done, records


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    every = 0
    if "--renormalise-every" in argv:
        every = int(argv[argv.index("--renormalise-every") + 1])
        args.remove(str(every))
    if len(args) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    program, folder = os.path.abspath(args[0]), args[1]
    total = int(args[2]) if len(args) == 3 else 600
    os.makedirs(folder)
    shutil.copy(os.path.join(HERE, "..", "examples", "default", "conc1.txt"), folder)
    done_all = 0
    while done_all < total:
        count = min(every or total, total - done_all)
        status, done, records = run_piece(program, folder, done_all == 0, count)
        if status != 0:
            sum_record = [r for r in records if r.startswith(" SUM CONC TAR")]
            print("calculation %d stopped: %s %s" % (done_all + done + 1, records[-1].strip(),
                                                     sum_record[-1].strip() if sum_record else ""))
            return 1
        done_all += done
        if every:
            subprocess.check_call([sys.executable, os.path.join(HERE, "renormalise_state.py"),
                                   os.path.join(folder, "state.txt")], stdout=subprocess.DEVNULL)
    print("all %d calculations ran" % total)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
