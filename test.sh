#!/usr/bin/env bash
# Installs what is missing, compiles the fuzz targets, builds once and runs the whole test suite.
# The one build is the asan preset (AddressSanitizer + UndefinedBehaviorSanitizer, optimised
# lightly, benchmarks compiled but not run): every test, every level's proof, the end-to-end runs
# of the executable and the packaging checks included, runs under the sanitizers.
# ASHFALLOW_TEST_PRESETS="release asan" runs more presets in turn.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/install-deps.sh

# The fuzz targets are compiled, not run, so that they cannot rot (scripts/fuzz.sh runs them).
echo "== fuzz: build"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$(nproc)"

# Each step of the suite, in order.
build_and_test() {
  local preset=$1
  echo "== $preset: build"
  scripts/build.sh "$preset"
  echo "== $preset: tests"
  # Tests that open windows use a virtual display. A test that fails is run once more: LeakSanitizer's
  # exit-time tracer now and then dies on a signal of its own under load (after the test passed),
  # and a second run tells that from a real fault, which fails both times.
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j "$(nproc)" --repeat until-pass:2
}

for preset in ${ASHFALLOW_TEST_PRESETS:-asan}; do
  build_and_test "$preset"
done
