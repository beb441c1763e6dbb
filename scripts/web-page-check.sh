#!/usr/bin/env bash
# Starts a web display on a free loopback port and checks what a user sees first: the address
# with its token on the first line of standard output, the page on it, and 403 without the
# token. Then ends the server. Only loopback is used.
#   scripts/web-page-check.sh WHAT COMMAND...
# COMMAND is the server's command without its address, for example `build/bin/talvex-web demo`
# (`--listen 127.0.0.1:0` is put after its first word, or after `talvex web`).
set -euo pipefail
what=$1
shift
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "web-page-check: $what: $*" >&2
  exit 1
}

# The status of GET TARGET on loopback PORT, through bash's own TCP connections.
page_status() {
  local line
  exec 3<>"/dev/tcp/127.0.0.1/$1"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$2" "$1" >&3
  read -r line <&3
  exec 3<&-
  echo "$line" | awk '{ print $2 }'
}

command=("$1")
shift
if [ "${1:-}" = web ]; then
  command+=(web)
  shift
fi
command+=(--listen 127.0.0.1:0 "$@")
env -u TALVEX_PATH TALVEX_PRINTER="$work/printer" "${command[@]}" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.05; done
url=$(head -n 1 "$work/out")
[[ "$url" =~ ^http://127\.0\.0\.1:([0-9]+)/\?token=[0-9a-f]{64}$ ]] ||
  fail "printed \"$url\" ($(cat "$work/err"))"
port=${BASH_REMATCH[1]}
status=$(page_status "$port" "/?token=${url##*token=}")
[ "$status" = 200 ] || fail "answered its page with $status"
status=$(page_status "$port" "/")
[ "$status" = 403 ] || fail "answered without the token with $status"
echo "== $what: the page with the token, 403 without: ok"
