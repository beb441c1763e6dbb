#!/usr/bin/env bash
# Checks the README's run commands as a new user types them in a fresh clone: first
# `TALVEX_DISPLAY=window scripts/run-demo.sh` (it builds into build/, writes demo/, and starts
# HUB-MAIN in the window; without a display SDL's offscreen driver is used, so the check sees
# HUB-MAIN and the window program running in demo/ and waiting for keys, then ends them), then
# `scripts/run-demo.sh` headless with a key script that walks into the Weibull menu and back,
# then the browser command `build/bin/talvex-web demo` that run-demo has built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
suite=
cleanup() {
  if [ -n "$suite" ]; then kill "$suite" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "clone-check: $*" >&2
  exit 1
}

# A clean copy of the sources: a clone of the committed tree, or, outside a git checkout, the
# tree without its build and demo folders.
clone=$work/clone
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  git clone -q --no-local "$root" "$clone"
else
  mkdir "$clone"
  tar -C "$root" --exclude='./build*' --exclude=./demo -cf - . | tar -C "$clone" -xf -
fi

# The names of the processes whose current folder is the demo installation.
in_demo() {
  local p
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/cwd" 2>/dev/null)" = "$clone/demo" ]; then cat "$p/comm" 2>/dev/null; fi
  done | sort | tr '\n' ' '
}

echo "== TALVEX_DISPLAY=window scripts/run-demo.sh in a fresh clone"
(cd "$clone" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  TALVEX_DISPLAY=window scripts/run-demo.sh </dev/null >"$work/window.out" 2>"$work/window.err") &
suite=$!
# The build comes first: wait for as long as it runs, then give the window a moment.
while kill -0 "$suite" 2>/dev/null && [ "$(in_demo)" != "HUB-MAIN talvex-window " ]; do
  sleep 1
done
sleep 1
if ! kill -0 "$suite" 2>/dev/null; then
  status=0
  wait "$suite" || status=$?
  suite=
  tail -5 "$work/window.err" >&2
  fail "the window command ended with status $status"
fi
[ "$(in_demo)" = "HUB-MAIN talvex-window " ] || fail "running in demo/: $(in_demo)"
echo "== HUB-MAIN waits for keys in the window (SDL's offscreen driver)"
kill -TERM "$suite"
wait "$suite" 2>/dev/null || true
suite=
for _ in $(seq 50); do
  [ -z "$(in_demo)" ] && break
  sleep 0.1
done
[ -z "$(in_demo)" ] || fail "left running after HUB-MAIN ended: $(in_demo)"

echo "== scripts/run-demo.sh in the same clone, headless"
keys="2<Enter><Dump><F2>3<Enter>"
(cd "$clone" && scripts/run-demo.sh <<<"$keys" >"$work/walk.txt" 2>"$work/walk.err") ||
  fail "the run command ended with status $?"
for line in "--- start program=HUB-MAIN fresh" "--- handover from=HUB-MAIN to=LIFEMENU fresh" \
  "Current Data Path: WDATA\\" "--- handover from=LIFEMENU to=HUB-MAIN fresh" \
  "--- exit program=HUB-MAIN status=0"; do
  grep -qF -- "$line" "$work/walk.txt" || fail "the walk lacks \"$line\""
done
echo "== the suite menu, the Weibull menu and back: ok"

echo "== the browser command from the README in the same clone: build/bin/talvex-web demo"
"$root/scripts/web-page-check.sh" "build/bin/talvex-web demo" "$clone/build/bin/talvex-web" \
  "$clone/demo"
