#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the suite need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake clang libclang-rt-14-dev clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev
  console-data tmux hyperfine
  dpkg-dev file
)
# The DIF interchange tests read and write files with a real spreadsheet program.
optional=(gnumeric)

missing=()
for p in "${packages[@]}" "${optional[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
