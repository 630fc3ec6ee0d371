#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang, AddressSanitizer + UndefinedBehaviorSanitizer,
# float-to-integer overflow included) and runs each for SECONDS, all at once:
#   save_reader     the save file (outer document, Base64, cipher, record)
#   level_file      a level file through the level reader and checker, with the game's kit and prefabs
#   input_timeline  an input timeline (--input FILE)
#   scripts/fuzz.sh [SECONDS] [TARGET ...]     default 60 seconds, every target
# Each target's seeds are fuzz/corpus/<target>/ (our own files: a recorded win of level 3, every kind
# of input event, the hostile cases) and, for level files, content/levels/ and tests/levels/. Crashes are written to build/fuzz/artifacts/; the growing corpus lives in
# build/fuzz/corpus/; each run's log is build/fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(save_reader level_file input_timeline)

missing=()
command -v clang++ >/dev/null 2>&1 || missing+=(clang)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
if ((${#missing[@]})); then
  sudo=""
  [[ $EUID -ne 0 ]] && sudo=sudo
  $sudo apt-get install -y "${missing[@]}"
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers

seeds_of() {
  case "$1" in
    level_file) echo content/levels tests/levels ;;
  esac
}
max_len_of() {
  case "$1" in
    save_reader) echo 8192 ;;
    *) echo 65536 ;;
  esac
}

mkdir -p build/fuzz/artifacts
pids=()
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -print_final_stats=1 -max_len="$(max_len_of "$t")" \
    -rss_limit_mb=2048 -timeout=10 -artifact_prefix=build/fuzz/artifacts/"$t"- \
    "$corpus" fuzz/corpus/"$t" $(seeds_of "$t") >build/fuzz/"$t".log 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then result=clean; else result=FAILED; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' build/fuzz/"${targets[$i]}".log | grep -o '[0-9]*$' || echo '?')
  echo "${targets[$i]}: $result, $runs runs in $seconds s (build/fuzz/${targets[$i]}.log)"
done
exit $status
