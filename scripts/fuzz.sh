#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one.
#   scripts/fuzz.sh                 each target for 60 seconds
#   scripts/fuzz.sh --brief         each target for 10 seconds (CI)
#   scripts/fuzz.sh --long [SECS]   each target for SECS seconds (default 600) on all cores
#                                   (TALVEX_FUZZ_JOBS sets how many), with the corpus kept in
#                                   build-fuzz/corpus and seeded with the demo installation's
#                                   real files; prints the executions of each target
# A finding (crash, leak, sanitizer report, timeout) stops the run and shows its log.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
long=0
case "${1:-}" in
  --brief) seconds=10 ;;
  --long) long=1; seconds=${2:-600} ;;
esac
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVEX_FUZZ=ON -DTALVEX_BENCH=OFF -DTALVEX_TESTS=OFF -DTALVEX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_all
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The demo installation's files, as seeds for the parsers of their formats.
real_seeds() {
  local demo="$build/demo" seeds="$build/real-seeds"
  cmake --build "$build" -j "$(nproc)" --target tvxdb >/dev/null
  "$build/bin/tvxdb" demo "$demo" --force >/dev/null
  rm -rf "$seeds"
  mkdir -p "$seeds"/{dif,delimited,wbl_cnf,sp_dat,text_items,db_records,tvxdb_csv}
  cp "$demo"/*.DIF "$seeds/dif/"
  cp "$demo"/*.TXT "$seeds/delimited/"
  cp "$demo"/WBL.CNF "$seeds/wbl_cnf/"
  cp "$demo"/SP.DAT "$seeds/sp_dat/"
  cp "$demo"/WBL.CNF "$demo"/SP.DAT "$demo"/GAUGE/* "$seeds/text_items/"
  cp "$demo"/WDATA/LIBRARY.W "$demo"/WDATA/W-1-1 "$demo"/CTLDATA/CTL-LIB.A \
    "$demo"/CTLDATA/A/CTL-1 "$demo"/CTLDATA/A/CTL-1.1 "$seeds/db_records/"
  "$build/bin/tvxdb" export-csv "$demo/WDATA/W-1-1" "$seeds/tvxdb_csv/weibull.csv" --force
  "$build/bin/tvxdb" export-csv "$demo/CTLDATA/A/CTL-1.1" "$seeds/tvxdb_csv/quality.csv" --force
}

jobs=${TALVEX_FUZZ_JOBS:-$(nproc)}
[ "$long" = 1 ] && real_seeds
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/${name#fuzz_}" ] && seeds+=("fuzz/seeds/${name#fuzz_}")
  log="$build/$name.log"
  if [ "$long" = 1 ]; then
    [ -d "$build/real-seeds/${name#fuzz_}" ] && seeds+=("$build/real-seeds/${name#fuzz_}")
    echo "fuzzing $name for ${seconds}s on $jobs cores"
    "$target" -fork="$jobs" -ignore_crashes=0 -max_total_time="$seconds" -rss_limit_mb=2048 \
      -artifact_prefix="$build/" "$corpus" "${seeds[@]}" >"$log" 2>&1 ||
      { tail -n 40 "$log"; exit 1; }
    # The fork mode's status lines begin "#<executions>:"; the last one gives the total.
    runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
    echo "  $name: ${runs:-0} executions, corpus $(ls "$corpus" | wc -l) inputs, no finding"
  else
    echo "fuzzing $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" "${seeds[@]}" >"$log" 2>&1 ||
      { tail -n 40 "$log"; exit 1; }
  fi
done
