#!/usr/bin/env bash
# Checks the suite as a user installs it: a release build installed into a temporary prefix
# and built into a Debian package; then, with the build folder removed, `talvex --help` and the
# man pages against the README's settings, and a headless walk through the installed `talvex`
# (the suite menu, the Weibull menu, a Weibull graph and back), once from the prefix and once
# from the package's files unpacked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "install-check: $*" >&2
  exit 1
}

build_and_package() {
  cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTALVEX_TESTS=OFF \
    -DTALVEX_BENCH=OFF >/dev/null
  cmake --build "$work/build" -j "$(nproc)" >/dev/null
  cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
  (cd "$work/build" && cpack -G DEB -B "$work/package" >/dev/null)
  deb=$(ls "$work"/package/talvex_*.deb)
  echo "== package $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Depends
  echo "== its files"
  dpkg-deb --contents "$deb" | awk '{ print $6, $7, $8 }'
  dpkg-deb --extract "$deb" "$work/root"
  rm -rf "$work/build"
}

# Every setting of the README's host settings table is named by `talvex --help` and talvex(1).
check_settings() {
  local settings help
  settings=$(sed -n '/^## Host settings/,/^## /p' "$root/README.md" | grep '^| `TALVEX_' |
    awk -F'|' '{ print $2 }' | grep -o 'TALVEX_[A-Z_]*' | sort -u)
  [ -n "$settings" ] || fail "no settings found in the README"
  help=$("$1/bin/talvex" --help)
  for s in $settings; do
    grep -q "$s" <<<"$help" || fail "talvex --help does not name $s"
    grep -q "$s" "$1/share/man/man1/talvex.1" || fail "talvex(1) does not name $s"
  done
  grep -q 'talvex demo' <<<"$help" || fail "talvex --help does not tell how to write the demo"
  grep -q 'tvxdb show' "$1/share/man/man1/tvxdb.1" || fail "tvxdb(1) does not describe show"
  "$1/bin/tvxdb" --help | grep -q 'tvxdb demo' || fail "the tvxdb link does not run tvxdb"
  echo "== settings named by talvex --help and the man pages: $(echo $settings)"
}

# The suite menu, the Weibull menu, a graph of the demo's first study, back to the start.
walk() {
  local prefix=$1 demo=$work/demo-$2 transcript=$work/walk-$2.txt
  "$prefix/bin/talvex" demo "$demo" >/dev/null
  local keys="<Dump>2<Enter><Dump>2<Enter>1<Enter>hours<Enter>0<Enter>10<Enter>3<Enter>n<Enter>"
  keys+="<F1>1<Enter>1<Enter>1<Enter>1<Enter><Dump><F2><F2><F2>3<Enter>"
  (cd "$demo" && env -u TALVEX_PATH TALVEX_DISPLAY=headless TALVEX_PRINTER="$work/printer" \
    "$prefix/bin/talvex" <<<"$keys" >"$transcript") || fail "the walk ($2) ended with status $?"
  for line in "--- start program=HUB-MAIN fresh" "--- handover from=HUB-MAIN to=LIFEMENU fresh" \
    "--- handover from=LIFEMENU to=LIFEPLOT fresh" "program=LIFEPLOT mode=640x200" \
    "--- handover from=LIFEPLOT to=LIFEMENU fresh" "--- handover from=LIFEMENU to=HUB-MAIN fresh" \
    "--- exit program=HUB-MAIN status=0"; do
    grep -qF -- "$line" "$transcript" || fail "the walk ($2) lacks \"$line\""
  done
  echo "== walk through the installed suite ($2): suite menu, Weibull menu, graph, back: ok"
}

# A folder that holds no installation, and arguments talvex does not take, are refused.
check_refusals() {
  local status=0
  mkdir "$work/empty"
  "$1/bin/talvex" "$work/empty" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] && grep -q "not a TALVEX installation" "$work/err" ||
    fail "an empty folder was not refused (status $status)"
  status=0
  "$1/bin/talvex" --nonsense 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || fail "an unknown option was not refused (status $status)"
  echo "== a folder without an installation and an unknown option refused: ok"
}

# `talvex web` from the installation: it finds its programs, prints the address with a token,
# and serves the page on it (and refuses it without the token).
check_web() {
  local demo=$work/web-demo-$2
  "$1/bin/talvex" demo "$demo" >/dev/null
  "$root/scripts/web-page-check.sh" "talvex web from the installation ($2)" \
    "$1/bin/talvex" web "$demo"
}

build_and_package
check_settings "$work/prefix"
check_refusals "$work/prefix"
walk "$work/prefix" prefix
walk "$work/root/usr" package
check_web "$work/prefix" prefix
check_web "$work/root/usr" package
