#!/usr/bin/env bash
# The web display's figures and its one-minute soak, on loopback only:
#
#   bench/web.sh [BUILD_DIR] [SOAK_SECONDS] [IDLE_SECONDS]     (defaults: build, 60, 10)
#
# First web_figures (key in the page to updated canvas in headless Chromium, bytes per changed
# screen, memory per session with 20 open, CPU of idle sessions), then the soak test: 20
# sessions at once typing their own walks for SOAK_SECONDS, each seeing only its own screens,
# and every process of theirs gone at the end. bench/web_figures.md holds a run's numbers.
# Take figures on a quiet machine: the load average is printed first.
set -euo pipefail
build=${1:-build}
soak=${2:-60}
idle=${3:-10}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$build/bin/web_figures" "$idle"
TALVEX_WEB_SOAK_SECONDS=$soak "$build/bin/web_soak" | grep -E 'walks|PASSED|FAILED'
