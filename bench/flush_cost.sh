#!/bin/sh
# What writing every interval's records through to their files costs a whole run.
#
# Builds the program twice from the tree this script is in (HEAD as committed): as it is,
# and once more with the two flushes after each interval's records taken out of
# src/run/time_loop.cpp. Then runs both, one after the other, on each task, and prints the
# median wall time of each and the ratio. The console goes to a file, where its flushes are
# real writes (on a terminal it is written line by line anyway).
#
#   bench/flush_cost.sh [runs]        (default 21 runs of each program per task)
set -eu
runs=${1:-21}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/batchrect-flush-cost-XXXXXX)
trap 'rm -rf "$work"' EXIT

for variant in flushed buffered; do
  mkdir -p "$work/$variant"
  git -C "$top" archive HEAD | tar -x -C "$work/$variant"
done
sed -i '/^    run\.report\.flush();$/d; /^    run\.console\.flush();$/d' "$work/buffered/src/run/time_loop.cpp"
if grep -q 'run\.\(report\|console\)\.flush();' "$work/buffered/src/run/time_loop.cpp"; then
  echo "flush_cost.sh: the flushes of the time loop were not found as expected" >&2
  exit 1
fi
for variant in flushed buffered; do
  cmake -S "$work/$variant" -B "$work/$variant/build" -DCMAKE_BUILD_TYPE=Release -DBATCHRECT_TESTS=OFF >/dev/null
  cmake --build "$work/$variant/build" -j4 --target batchrect >/dev/null
done

components='1.0 10
1.0 20
1.0 30
1.0 40
1.0 50
1.0 60
1.0 70
1.0 80
1.0 90
1.0 100'
charge='5000.0
2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0'

# name | header | times | flows
tasks='example|5 12.0 1 0 T|600.0 60 T|50.0 45.0 F
short-intervals|5 12.0 1 0 T|50.0 2500 T|50.0 45.0 F
tall-column|99 12.0 1 0 T|600.0 600 T|50.0 45.0 F'

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-16s %10s %12s %12s %8s\n' task intervals flushed_ms buffered_ms ratio
echo "$tasks" | while IFS='|' read -r name header times flows; do
  for variant in flushed buffered; do
    dir="$work/run-$name-$variant"
    mkdir -p "$dir"
    printf '%s\n%s\n%s\nconc1.txt conc2.txt rep.txt chart.bmp\n%s\n' "$header" "$times" "$flows" "$components" \
      > "$dir/task06.txt"
    printf '%s\n' "$charge" > "$dir/conc1.txt"
  done
  : > "$work/flushed.ns"
  : > "$work/buffered.ns"
  i=0
  while [ "$i" -lt "$runs" ]; do
    for variant in flushed buffered; do
      dir="$work/run-$name-$variant"
      rm -f "$dir/rep.txt"
      start=$(now)
      (cd "$dir" && "$work/$variant/build/batchrect" > console.txt)
      end=$(now)
      echo $((end - start)) >> "$work/$variant.ns"
    done
    i=$((i + 1))
  done
  cmp -s "$work/run-$name-flushed/rep.txt" "$work/run-$name-buffered/rep.txt" || {
    echo "flush_cost.sh: the two programs wrote different reports for $name" >&2
    exit 1
  }
  f=$(median < "$work/flushed.ns")
  b=$(median < "$work/buffered.ns")
  n=$(echo "$times" | awk '{ print $2 }')
  awk -v name="$name" -v n="$n" -v f="$f" -v b="$b" \
    'BEGIN { printf "%-16s %10d %12.2f %12.2f %8.4f\n", name, n, f / 1e6, b / 1e6, f / b }'
done
