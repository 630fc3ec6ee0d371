#!/usr/bin/env bash
# Builds the optimised preset and runs every benchmark program, printing each figure, then one
# table of the speed goals (bench/goals.json) against the medians of the repetitions.
#   BENCH_CORE=14 ./bench.sh     pins every benchmark to that core (taskset)
#   BENCH_REPETITIONS=5          repetitions of each benchmark (the table takes their median)
#   ./bench.sh --benchmark_filter=Hall   arguments go to every benchmark program
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  scripts/install-deps.sh
  scripts/build.sh release
fi
results=build/release/bench-results
rm -rf "$results"
mkdir -p "$results"
pin=()
[ -n "${BENCH_CORE:-}" ] && pin=(taskset -c "$BENCH_CORE")
while read -r b; do
  [ -n "$b" ] || continue
  echo "== $b"
  xvfb-run -a -s "-screen 0 1280x1024x24" "${pin[@]}" "./build/release/bench/$b" \
    --benchmark_repetitions="${BENCH_REPETITIONS:-5}" --benchmark_out="$results/$b.json" \
    --benchmark_out_format=json "$@"
done < build/release/benchmarks.txt
echo
echo "== goals (medians of ${BENCH_REPETITIONS:-5} repetitions${BENCH_CORE:+, core $BENCH_CORE})"
python3 bench/table.py "$results" bench/goals.json
