#!/usr/bin/env bash
# Configures and builds one preset: release, debug or asan. Configuring every time is quick and
# carries changes of the presets' settings into a build folder made earlier.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset=${1:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
