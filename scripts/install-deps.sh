#!/usr/bin/env bash
# Installs the Debian packages that are missing. Safe to run again; does nothing when all are
# there.
#   scripts/install-deps.sh          what building and running the suite needs (run-demo.sh)
#   scripts/install-deps.sh --test   also the test, benchmark, fuzz and format tools (test.sh, CI)
set -euo pipefail

# Building and running: the compiler, libpng, zlib, SDL2 (the window display), Boost's headers
# (Beast and Asio: the web display) and the screen fonts.
packages=(build-essential cmake libpng-dev zlib1g-dev libsdl2-dev libboost-dev console-data)
optional=()
if [ "${1:-}" = "--test" ]; then
  # Tests, benchmarks, fuzzing and formatting; the Debian package check (dpkg-dev, file); the
  # window tests on a virtual X server (xvfb, xdotool, imagemagick); the web display's tests in
  # headless Chromium over its DevTools protocol (chromium, nlohmann-json3-dev).
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev
             clang libclang-rt-14-dev clang-format tmux hyperfine
             dpkg-dev file xvfb xdotool imagemagick chromium nlohmann-json3-dev)
  # The DIF interchange tests also read and write files with a real spreadsheet program; they
  # say they were skipped when it is not there.
  optional+=(gnumeric)
fi

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
# Optional packages are tried along with the needed ones only, so that one that cannot be
# installed here does not send every later run to the package servers again.
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing_optional < <(missing_of "${optional[@]}")

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for p in "${missing_optional[@]}"; do
  $sudo apt-get install -y -qq --no-install-recommends "$p" ||
    echo "install-deps: the optional package $p could not be installed; the tests that need it will be skipped" >&2
done
