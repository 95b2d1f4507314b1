#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan (in build/fuzz) and runs
# each of them, or the one named, for the given number of seconds:
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]      (defaults: all, 60)
#
# A target starts from its kept corpus in tests/fuzz/corpus/TARGET (read
# only) and adds what it finds to build/fuzz/corpus/TARGET. Inputs that
# crash land in build/fuzz/findings/TARGET/; once mended, copy each into
# tests/fuzz/corpus/TARGET, where the ordinary test suite replays it. The
# last line per target gives runs, executions per second, coverage (cov, ft)
# and the number of findings.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(compiler ini packet saved_game rich_text game_file data_structure highscore project)
# The model files' target joins this list once its entry point is in bench/fuzz.
[ -f bench/fuzz/Model_Fuzzer.cpp ] && targets+=(model)

which=${1:-all}
seconds=${2:-60}
if [ "$which" != all ]; then
  found=no
  for t in "${targets[@]}"; do [ "$t" = "$which" ] && found=yes; done
  if [ $found = no ]; then
    echo "fuzz.sh: unknown target $which (known: ${targets[*]})" >&2
    exit 2
  fi
  targets=("$which")
fi

cmake -S . -B build/fuzz -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DENCORE_BENCH=ON -DENCORE_FUZZ=ON -DENCORE_TESTS=OFF -DENCORE_SANITIZE=ON >/dev/null
cmake --build build/fuzz -j2 --target $(printf '%s_fuzzer ' "${targets[@]}")

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen

status=0
for t in "${targets[@]}"; do
  # Absolute names: the game-file target works in a folder of its own.
  work=$PWD/build/fuzz/corpus/$t findings=$PWD/build/fuzz/findings/$t log=build/fuzz/$t.log
  mkdir -p "$work" "$findings"
  echo "== $t: $seconds s"
  # -close_fd_mask=3 keeps the games' own messages out of the log; libFuzzer
  # and the sanitizers still report.
  if ! build/fuzz/bench/${t}_fuzzer -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$work" "$PWD/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    status=1
  fi
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  speed=$(grep -E '^stat::average_exec_per_sec' "$log" | awk '{print $2}' || true)
  cov=$(echo "$last" | grep -oE 'cov: [0-9]+' || true)
  ft=$(echo "$last" | grep -oE 'ft: [0-9]+' || true)
  count=$(find "$findings" -type f | wc -l)
  echo "$t: runs ${runs:-?}, ${speed:-?} exec/s, ${cov:-cov: ?}, ${ft:-ft: ?}, findings $count (log $log)"
done
exit $status
