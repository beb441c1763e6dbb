#!/usr/bin/env bash
# Builds the suite and runs every test.
#   scripts/test.sh              optimised build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

# Warnings are errors here and in CI; a user's or a packager's build only shows them.
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_WERROR=ON -DTALVEX_TESTS=ON -DTALVEX_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DTALVEX_WERROR=ON -DTALVEX_TESTS=ON -DTALVEX_SANITIZE=ON
         -DTALVEX_BENCH=OFF)
fi
jobs=$(nproc)

cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
