#!/bin/sh
# The Debian packages that batchrect's builds and tests need, and their installation: the one
# list of them. The README's two commands call this first, and so does CI.
#
# Usage: tools/setup.sh GROUP...   groups: program, tests, bench, ci (tests includes program)
#
# Installs what is missing with `apt-get install -y`: directly when run as the superuser,
# through sudo when that is at hand (it may ask for a password on a terminal); otherwise it
# prints the one command to run and stops with status 1. Nothing missing: it does nothing.
# On a system without dpkg it cannot tell what is installed: it says so and lets the build go on.
set -eu

# The program: a C++17 compiler, CMake and make.
program="cmake g++ make"

# The tests, each line for one use:
#   GoogleTest, for the unit and end-to-end tests;
#   CVODE of SUNDIALS, for the stiff integrator (--integrator stiff) and its tests; the
#     program builds without it and refuses that option, and it is large (see the README), so
#     the program alone does not ask for it;
#   the distribution's Python 3 with numpy, matplotlib and pytest: the package, its tests and
#     the case comparison;
#   pandas, Dask distributed and scipy, which the package uses where they are present;
#   Flask and Chart.js for the web page, Selenium and headless chromium for its browser tests;
#   mypy, setuptools, venv and wheel: the package's type check and its installation;
#   ImageMagick, the independent decoder of the chart tests.
tests="libgtest-dev
  libsundials-dev
  python3 python3-numpy python3-matplotlib python3-pytest
  python3-pandas python3-distributed python3-scipy
  python3-flask libjs-chart.js python3-selenium chromium chromium-driver
  python3-mypy python3-setuptools python3-venv python3-wheel
  imagemagick"

# The benchmarks (-DBATCHRECT_BENCH=ON): Google Benchmark.
bench="libbenchmark-dev"

# CI besides: clang with its sanitizer and libFuzzer runtimes.
ci="clang libclang-rt-14-dev"

me="tools/setup.sh"
if [ $# -eq 0 ]; then
  echo "usage: $me GROUP...   (program, tests, bench, ci)" >&2
  exit 2
fi

wanted=""
for group in "$@"; do
  case "$group" in
    program) wanted="$wanted $program" ;;
    tests) wanted="$wanted $program $tests" ;;
    bench) wanted="$wanted $program $bench" ;;
    ci) wanted="$wanted $ci" ;;
    *) echo "$me: unknown group '$group' (program, tests, bench, ci)" >&2; exit 2 ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "$me: not a Debian system; make sure these (or their equivalents) are installed:" $wanted >&2
  exit 0
fi

missing=""
for p in $wanted; do
  case " $missing " in *" $p "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

install="apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q$missing"
if [ "$(id -u)" = 0 ]; then
  echo "$me: installing the missing Debian packages:$missing" >&2
  sh -c "$install"
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  echo "$me: installing the missing Debian packages through sudo:$missing" >&2
  sudo sh -c "$install"
else
  if command -v sudo >/dev/null 2>&1; then
    run="sudo sh -c '$install'"
  else
    run="su -c '$install'"
  fi
  echo "$me: missing Debian packages:$missing" >&2
  echo "$me: installing them needs the superuser; run this, then the command again:" >&2
  echo "  $run" >&2
  exit 1
fi
