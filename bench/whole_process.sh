#!/usr/bin/env bash
# Whole-process timings of the suite's programs, measured from outside with hyperfine and
# /usr/bin/time: start-up, drawing, PNG encoding, hand-overs and exit all included.
#
#   bench/whole_process.sh [BUILD_DIR] [RUNS]     (defaults: build, 200)
#
# The job: five Weibull studies of 240 values each, ranked, fitted, drawn on probability
# paper and printed once to a PNG, on both display types ("C" 640 x 200, "H" 720 x 348):
#   menus     HUB-MAIN -> LIFEMENU -> LIFEPLOT (F3) -> LIFEMENU -> HUB-MAIN -> the shell
#   plot      LIFEPLOT alone: set-up, selection, the sheet, F3, then its key script runs out
#   menu      LIFEMENU alone: start to its first screen (the key script is empty)
#   SHORTRUN  alone: start to its product selection screen on the demo library (empty script)
#   F3 with 20 000 jobs in the printer folder, against an empty folder
# For each: the median, min and max wall time in milliseconds, and the peak memory of one run.
# Each run is one `sh -c` that sets the host settings and execs the program with its key script
# on standard input, so the times include that one start of /bin/sh (about 0.3 ms); hyperfine's
# own subtraction of a shell's start is not used, being unreliable below 5 ms.
# Take timings on a quiet machine: the load average is printed first. KEEP=1 keeps the work
# folder (installations, key scripts, transcripts and print jobs) and names it at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-200}
bin=$build/bin
for tool in hyperfine jq; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is needed (apt-get install $tool)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time is needed (apt-get install time)" >&2; exit 2; }
for program in HUB-MAIN LIFEMENU LIFEPLOT SHORTRUN tvxdb; do
  [ -x "$bin/$program" ] || { echo "$0: $bin/$program is not built" >&2; exit 2; }
done

work=$(mktemp -d)
if [ -n "${KEEP:-}" ]; then trap 'echo "work folder: $work"' EXIT; else trap 'rm -rf "$work"' EXIT; fi

# Five studies of 240 ages each from Weibull distributions (shape 1.5, characteristic life 100
# to 180), in ascending order, every fifth value suspended: the demo's part 3 studies 1 to 5
# are replaced by them.
study_csv() {
  awk -v eta="$1" 'BEGIN {
    print "value,state"
    for (i = 1; i <= 240; ++i) {
      f = (i - 0.5) / 240
      printf "%.2f,%s\n", eta * exp(log(-log(1 - f)) / 1.5), (i % 5 == 0 ? "C" : "F")
    }
  }'
}

make_install() {  # DIR DISPLAY
  "$bin/tvxdb" demo "$1" >/dev/null
  for s in 1 2 3 4 5; do
    rm -f "$1/WDATA/W-3-$s"
    study_csv $((80 + 20 * s)) >"$work/study.csv"
    "$bin/tvxdb" import-csv "$work/study.csv" "$1/WDATA/W-3-$s" >/dev/null
  done
  printf '"WDATA\\","%s","BENCHMARK"\r\n' "$2" >"$1/WBL.CNF"
  printf '"","%s","C","1"\r\n' "$2" >"$1/SP.DAT"
  mkdir -p "$1/printer"
}

# Set-up (five plots, ages from 1 over four decades, no theoretical line; letters typed without
# Shift, Caps Lock being on), five choices of part 3 with one study each (studies 1 to 5), then
# the sheet; F3 prints it. Through the menus: HUB-MAIN choice 2, LIFEMENU choice 2, and after
# the print F2 three times and HUB-MAIN choice 3. Each run is checked once: the job must end
# with status 0 in the shell after a print job, or the figures would time something else.
plot_keys='5<Enter>hours<Enter>0<Enter>1<Enter>4<Enter>n<Enter><F1>'
plot_keys+='5<Enter>3<Enter>3<Enter>3<Enter>3<Enter>3<Enter>'
for s in 1 2 3 4 5; do plot_keys+="1<Enter>$s<Enter>"; done
plot_keys+='<F3>'
printf '%s' "2<Enter>2<Enter>${plot_keys}<F2><F2><F2>3<Enter>" >"$work/menus.keys"
printf '%s' "$plot_keys" >"$work/plot.keys"
: >"$work/empty.keys"

# A command line that runs PROGRAM in the installation of DISPLAY with KEYS on its input.
command_for() {  # DISPLAY PROGRAM KEYS [PRINTER]
  local dir=$work/install-$1
  echo "cd $dir && export TALVEX_DISPLAY=headless TALVEX_SCREEN=$dir/transcript.txt" \
    "TALVEX_PRINTER=${4:-$dir/printer} TALVEX_PATH=$bin && exec $bin/$2 <$work/$3.keys"
}

peak_kib() {  # COMMAND
  /usr/bin/time -v sh -c "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
}

# Medians and spread of one hyperfine run, one line per command.
report() {  # JSON
  jq -r '.results[] | "\(.command)\t\(.median * 1000 | . * 100 | round / 100)\t\(.min * 1000 |
    . * 100 | round / 100)\t\(.max * 1000 | . * 100 | round / 100)"' "$1" |
    while IFS=$'\t' read -r name median min max; do
      printf '  %-24s median %7s ms   min %7s   max %7s\n' "$name" "$median" "$min" "$max"
    done
}

time_commands() {  # NAME=COMMAND ...
  local args=()
  for pair in "$@"; do args+=(-n "${pair%%=*}" "sh -c '${pair#*=}'"); done
  # hyperfine's warnings (outliers, the exit status 3 of a key script run out) are kept back
  # unless it fails.
  hyperfine --shell none --style none --ignore-failure --warmup 10 --runs "$runs" \
    --export-json "$work/times.json" --prepare "sh -c '$clean'" "${args[@]}" \
    >/dev/null 2>"$work/hyperfine.txt" || { cat "$work/hyperfine.txt" >&2; exit 1; }
  report "$work/times.json"
}

# One run of the job through the menus and of LIFEPLOT alone must each print one job, and the
# menus must end in the shell; a change of keys or screens would else go unnoticed.
check_jobs() {  # DISPLAY
  local dir=$work/install-$1 status=0
  sh -c "$clean"
  sh -c "$(command_for "$1" HUB-MAIN menus)" >/dev/null 2>&1 || status=$?
  grep -q "^--- start program=LIFEPLOT" "$dir/transcript.txt" && [ -f "$dir/printer/job-0001.png" ] &&
    [ "$status" -eq 0 ] || { echo "$0: the job through the menus did not print ($1)" >&2; exit 1; }
  sh -c "$clean; $(command_for "$1" LIFEPLOT plot)" >/dev/null 2>&1 || true
  [ -f "$dir/printer/job-0001.png" ] || { echo "$0: LIFEPLOT did not print ($1)" >&2; exit 1; }
  sh -c "$clean"
}

echo "load: $(uptime | sed 's/.*load average: //'), $(nproc) cores, $runs runs each"
for display in C H; do
  make_install "$work/install-$display" "$display"
done

# Before each run: no transcript, its images or print jobs of earlier runs (the folder of
# 20 000 jobs keeps growing by one a run).
clean="rm -rf $work/none $work/install-?/transcript* $work/install-?/printer/*"
for display in C H; do check_jobs "$display"; done
echo "five-study job (wall time)"
time_commands \
  "menus C=$(command_for C HUB-MAIN menus)" "menus H=$(command_for H HUB-MAIN menus)" \
  "plot C=$(command_for C LIFEPLOT plot)" "plot H=$(command_for H LIFEPLOT plot)" \
  "LIFEMENU first screen C=$(command_for C LIFEMENU empty)" \
  "LIFEMENU first screen H=$(command_for H LIFEMENU empty)" \
  "SHORTRUN first screen C=$(command_for C SHORTRUN empty)" \
  "SHORTRUN first screen H=$(command_for H SHORTRUN empty)"

mkdir -p "$work/full"
(cd "$work/full" && seq -f 'job-%04g.png' 1 20000 | xargs touch)
echo "F3 (plot H) with an empty printer folder and with 20 000 jobs in it"
time_commands "empty folder=$(command_for H LIFEPLOT plot "$work/none")" \
  "20000 jobs=$(command_for H LIFEPLOT plot "$work/full")"

echo "peak memory (one run, largest process)"
for display in C H; do
  printf '  menus %s %6s KiB   plot %s %6s KiB\n' \
    "$display" "$(peak_kib "$(command_for "$display" HUB-MAIN menus)")" \
    "$display" "$(peak_kib "$(command_for "$display" LIFEPLOT plot)")"
done
