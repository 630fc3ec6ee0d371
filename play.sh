#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/install-deps.sh
scripts/build.sh release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "No display found. To play without a window, run for example:"
  echo "  ./build/release/ashfallow --headless --seconds 10 --level 1"
  echo "or in a virtual display: xvfb-run ./build/release/ashfallow --screenshot shot.png --at 3"
  exit 0
fi
exec ./build/release/ashfallow "$@"
