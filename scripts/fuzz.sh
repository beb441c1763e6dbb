#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one.
#   scripts/fuzz.sh           each target for 60 seconds
#   scripts/fuzz.sh --brief   each target for 10 seconds (CI)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
[ "${1:-}" = "--brief" ] && seconds=10
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVEX_FUZZ=ON -DTALVEX_BENCH=OFF -DTALVEX_TESTS=OFF -DTALVEX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_all

shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] || seeds=""
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" $seeds >"$build/$name.log" 2>&1 ||
    { tail -n 40 "$build/$name.log"; exit 1; }
done
