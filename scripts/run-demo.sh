#!/usr/bin/env bash
# Builds the suite, creates the demo installation when it is missing, and starts HUB-MAIN in it.
#   TALVEX_BUILD_DIR   build directory (default: build/)
#   TALVEX_DEMO_DIR    demo installation (default: demo/)
#   TALVEX_SKIP_BUILD  1 = use the programs already built
#   TALVEX_DISPLAY     passed to the programs (headless: a key script on standard input)
# Build output goes to standard error, so a headless transcript on standard output stays clean.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Folders named relative to where the command was typed; the suite runs inside the demo folder.
build=$(realpath -m -- "${TALVEX_BUILD_DIR:-$root/build}")
demo=$(realpath -m -- "${TALVEX_DEMO_DIR:-$root/demo}")

# The programs of the suite, their stand-ins, the tool and the window program
# (TALVEX_DISPLAY=window) and the web display's server; those not in this build are left out.
wanted=(tvxdb HUB-MAIN KX-MAN KX-ENT KX-OPER CTL-MAN MVG-MAN WEIBULL PP
        SHORTRUN MULTCHRT GAUGEIMP PLOTPRN LIFEMENU LIFEPLOT LIFEXCHG talvex-window talvex-web)

if [ "${TALVEX_SKIP_BUILD:-}" != 1 ]; then
  "$root/scripts/install-deps.sh" >&2
  # Only the programs are built here: no tests, benchmarks or their packages.
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=OFF \
    -DTALVEX_BENCH=OFF >&2
  # "... NAME" (Makefiles) or "NAME: phony" (Ninja)
  known=$(cmake --build "$build" --target help | sed -E 's/^(\.\.\. )?([^ :]+).*/\2/')
  targets=()
  for t in "${wanted[@]}"; do
    if grep -qx -- "$t" <<<"$known"; then targets+=("$t"); fi
  done
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >&2
fi

needed=(tvxdb HUB-MAIN)
if [ "${TALVEX_DISPLAY:-}" = window ]; then needed+=(talvex-window); fi
for program in "${needed[@]}"; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "run-demo: $build/bin/$program is missing (is it built?)" >&2
    exit 1
  fi
done

if [ ! -d "$demo" ] || [ -z "$(ls -A "$demo")" ]; then
  "$build/bin/tvxdb" demo "$demo" >&2
  echo "run-demo: demo installation created in $demo" >&2
fi

cd "$demo"
export TALVEX_PATH="$build/bin"
exec "$build/bin/HUB-MAIN"
