#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang, AddressSanitizer + UBSan) and runs the
# save reader's target. Not part of ./test.sh.
#   scripts/fuzz.sh [SECONDS]     default 60
# Crashes are written to build/fuzz/artifacts/; the growing corpus lives in build/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

missing=()
command -v clang++ >/dev/null 2>&1 || missing+=(clang)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
if ((${#missing[@]})); then
  sudo=""
  [[ $EUID -ne 0 ]] && sudo=sudo
  $sudo apt-get install -y "${missing[@]}"
fi

cmake --preset fuzz
cmake --build --preset fuzz --target fuzz_save_reader

corpus=build/fuzz/corpus/save_reader
mkdir -p "$corpus" build/fuzz/artifacts
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/fuzz/fuzz/fuzz_save_reader -max_total_time="$seconds" -print_final_stats=1 -max_len=8192 \
  -artifact_prefix=build/fuzz/artifacts/ "$corpus" fuzz/corpus/save_reader
