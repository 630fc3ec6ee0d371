#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite in the release and asan presets.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/install-deps.sh
# The fuzz targets are compiled, not run, so that they cannot rot (scripts/fuzz.sh runs them).
echo "== fuzz: build"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$(nproc)"
presets=${ASHFALLOW_TEST_PRESETS:-"release asan"}
for preset in $presets; do
  echo "== $preset: build"
  scripts/build.sh "$preset"
  echo "== $preset: tests"
  # Tests that open windows use a virtual display.
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j "$(nproc)"
done
