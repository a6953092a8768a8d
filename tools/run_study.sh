#!/usr/bin/env bash
# Runs batchrect on many task folders side by side, each in a fresh copy of its own, so that
# the reports (which batchrect appends to) of different runs never mix.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: run_study.sh [options] TASKDIR...
       run_study.sh --summary OUTDIR

Runs batchrect once for every task folder, in a copy of the folder made under
OUTDIR/<folder name>, as many at a time as there are cores: with GNU parallel when it is
installed, otherwise with xargs -P. The task folders themselves are never written to.

Options:
  -o OUTDIR    where the run folders are made (default: runs); a run folder that
               already exists is refused, so an earlier study is never mixed into
  -j JOBS      runs at a time (default: the number of cores)
  -t NAME      name of the task file in each folder (default: task06.txt)
  -b PROGRAM   the batchrect program (default: $BATCHRECT, else batchrect on the PATH,
               else build/batchrect of this repository)
  -l LAUNCHER  parallel or xargs (default: parallel when installed, else xargs)
  --summary OUTDIR
               print the table of an earlier study and exit
  -h           this text

Every run folder receives console.txt (the console output), stderr.txt (warnings, and the
line that says where a reading error was found) and status: "ok" when batchrect ended with
exit status 0, else "failed (exit N):" with the last console record, which names the error,
and the first line of stderr.txt when there is one.
Exit status: 0 when every run ended normally, 1 when any did not, 2 for a usage error.
EOF
}

die() { echo "run_study.sh: $*" >&2; exit 2; }

abs_path() {  # absolute path of an existing file or folder
  local p=$1
  if [[ -d $p ]]; then (cd -- "$p" && pwd); else echo "$(cd -- "$(dirname -- "$p")" && pwd)/$(basename -- "$p")"; fi
}

# One run: copy the task folder to $STUDY_OUT/<name>, run the program there, judge its end.
run_one() {
  local src=$1 name dest last status start rc err
  name=$(basename -- "$src")
  dest=$STUDY_OUT/$name
  mkdir -- "$dest" || { echo "failed  $name: cannot make $dest"; return 0; }
  if ! { cp -R -- "$src"/. "$dest"/ && chmod -R u+w -- "$dest"; }; then
    echo "failed  $name: cannot copy $src"
    return 0
  fi
  start=$SECONDS
  rc=0
  (cd -- "$dest" && "$STUDY_EXE" -- "$STUDY_TASK" >console.txt 2>stderr.txt) || rc=$?
  if [[ $rc -eq 0 ]]; then
    status="ok"
  else
    last=$(grep -v '^[[:space:]]*$' "$dest/console.txt" | tail -n 1 | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' || true)
    err=$(grep -v '^warning: ' "$dest/stderr.txt" | head -n 1 || true)
    status="failed (exit $rc): ${last:-no console output}${err:+; $err}"
  fi
  echo "$status" >"$dest/status"
  printf '%-8s %s (%d s)\n' "${status%%:*}" "$name" $((SECONDS - start))
}

summary() {  # summary OUTDIR NAME...: table of the named runs; returns 1 when any is not ok
  local out=$1 name st bad=0 n=0
  shift
  printf '\n%-30s %s\n' "run" "status"
  for name in "$@"; do
    if [[ -f $out/$name/status ]]; then st=$(<"$out/$name/status"); else st="unfinished"; fi
    [[ $st == ok ]] || bad=$((bad + 1))
    n=$((n + 1))
    printf '%-30s %s\n' "$name" "$st"
  done
  printf '%d runs, %d ok, %d not ok\n' "$n" $((n - bad)) "$bad"
  [[ $bad -eq 0 ]]
}

# Worker mode, called once per folder by parallel or xargs.
if [[ ${1:-} == --one ]]; then
  run_one "$2"
  exit 0
fi

if [[ ${1:-} == --summary ]]; then
  [[ $# -eq 2 && -d $2 ]] || die "--summary needs an existing OUTDIR"
  names=()
  for d in "$2"/*/; do
    [[ -f $d/console.txt || -f $d/status ]] && names+=("$(basename -- "$d")")
  done
  summary "$2" "${names[@]}" && exit 0 || exit 1
fi

out=runs
jobs=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)
task=task06.txt
exe=${BATCHRECT:-}
launcher=
while getopts ":o:j:t:b:l:h" opt; do
  case $opt in
    o) out=$OPTARG ;;
    j) jobs=$OPTARG ;;
    t) task=$OPTARG ;;
    b) exe=$OPTARG ;;
    l) launcher=$OPTARG ;;
    h) usage; exit 0 ;;
    :) die "option -$OPTARG needs a value" ;;
    *) die "unknown option -$OPTARG (try -h)" ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 ]] || { usage >&2; exit 2; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "-j needs a positive number"

self=$(abs_path "${BASH_SOURCE[0]}")
[[ -n $exe ]] || exe=$(command -v batchrect || true)
if [[ -z $exe ]]; then  # the program of this repository's build folder
  exe=$(dirname -- "$self")/../build/batchrect
fi
[[ -x $exe && ! -d $exe ]] || die "no batchrect program at '$exe' (build it, or give -b PROGRAM)"
exe=$(abs_path "$exe")

if [[ -z $launcher ]]; then
  if command -v parallel >/dev/null 2>&1; then launcher="parallel"; else launcher="xargs"; fi
fi
[[ $launcher == parallel || $launcher == xargs ]] || die "-l takes parallel or xargs"

# Check every folder before starting anything: a readable task file, a name of its own, and no
# run folder of that name from an earlier study.
dirs=() names=()
declare -A seen=()
for d in "$@"; do
  [[ -d $d ]] || die "'$d' is not a folder"
  [[ -f $d/$task ]] || die "'$d' holds no task file $task"
  d=$(abs_path "$d")
  name=$(basename -- "$d")
  [[ -z ${seen[$name]:-} ]] || die "two task folders are named '$name'; run folders need distinct names"
  seen[$name]=1
  [[ ! -e $out/$name ]] || die "$out/$name exists already; remove it or choose another -o"
  dirs+=("$d") names+=("$name")
done
mkdir -p -- "$out"
out=$(abs_path "$out")

echo "run_study.sh: ${#dirs[@]} runs, $jobs at a time with $launcher, into $out"
export STUDY_OUT=$out STUDY_EXE=$exe STUDY_TASK=$task
if [[ $launcher == parallel ]]; then
  printf '%s\0' "${dirs[@]}" | parallel --will-cite -0 -q -j "$jobs" bash "$self" --one {}
else
  printf '%s\0' "${dirs[@]}" | xargs -0 -n 1 -P "$jobs" bash "$self" --one
fi
summary "$out" "${names[@]}"
