#!/usr/bin/env bash
# Builds the optimised preset and runs every benchmark program, printing each figure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/install-deps.sh
scripts/build.sh release
while read -r b; do
  [ -n "$b" ] || continue
  echo "== $b"
  xvfb-run -a -s "-screen 0 1280x1024x24" "./build/release/bench/$b" "$@"
done < build/release/benchmarks.txt
