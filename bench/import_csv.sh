#!/usr/bin/env bash
# Whole-process timing of `tvxdb import-csv` on a 30 000-row CSV, against reading and splitting
# the same file with python3's csv module, both timed with hyperfine in the same run; and the
# import's peak memory.
#
#   bench/import_csv.sh [BUILD_DIR] [RUNS]     (defaults: build, 30)
#
# The study: a new study of a product of the demo's quality database with three
# characteristics of sample size 5 (22 fields a row, about 4 MB of CSV). Before every import
# run the database is put back to the demo with the empty study, so each run writes all 30 000
# samples. The import must end with status 0 and the study must hold 30 000 samples, or the
# figures would time something else. Take timings on a quiet machine: the load average is
# printed first. KEEP=1 keeps the work folder and names it at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-30}
tvxdb=$build/bin/tvxdb
for tool in hyperfine jq python3; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is needed (apt-get install $tool)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time is needed (apt-get install time)" >&2; exit 2; }
[ -x "$tvxdb" ] || { echo "$0: $tvxdb is not built" >&2; exit 2; }

work=$(mktemp -d)
if [ -n "${KEEP:-}" ]; then trap 'echo "work folder: $work"' EXIT; else trap 'rm -rf "$work"' EXIT; fi

# The database: the demo, product 6 of volume A (three characteristics, sample size 5) and its
# empty study 1.
"$tvxdb" demo "$work/pristine" >/dev/null
printf '%s\n' 'name,description,nominal,plus,minus,digits,decimals' \
  'BORE,DIAMETER,25,0.05,0.05,2,3' 'DEPTH,MM,10,0.1,0.1,2,3' 'FLAT,MM,,0.02,0,1,3' \
  >"$work/chars.csv"
"$tvxdb" new-product "$work/pristine" A --kind CTL --product BENCH-3 --sample-size 5 \
  --chars "$work/chars.csv" >/dev/null
"$tvxdb" new-study "$work/pristine" A 6 --kind CTL --attribute LOT-7 >/dev/null
study=$work/db/CTLDATA/A/CTL-6.1

# 30 000 samples: readings around each nominal, three decimals, the same every run.
awk 'BEGIN {
  srand(7)
  printf "sample,date,time,remark"
  for (c = 1; c <= 3; ++c) { printf ",c%d flag", c; for (j = 1; j <= 5; ++j) printf ",c%d x%d", c, j }
  print ""
  split("25 10 0.01", nominal, " ")
  for (i = 1; i <= 30000; ++i) {
    printf "%d,01-%02d-2026,%02d:%02d,LOT %d", i, 1 + i % 28, int(i / 60) % 24, i % 60, int(i / 500)
    for (c = 1; c <= 3; ++c) {
      printf ",T"
      for (j = 1; j <= 5; ++j) printf ",%.3f", nominal[c] + (rand() - 0.5) * 0.04
    }
    print ""
  }
}' >"$work/rows.csv"

# Reading and splitting the file, as a short script of python3 would.
printf '%s\n' 'import csv, sys' \
  'rows = sum(1 for _ in csv.reader(open(sys.argv[1], newline="")))' >"$work/split.py"
reset="rm -rf $work/db && cp -r $work/pristine $work/db"
import="$tvxdb import-csv $work/rows.csv $study"
split="python3 $work/split.py $work/rows.csv"

sh -c "$reset"
sh -c "$import" || { echo "$0: the import failed" >&2; exit 1; }
samples=$("$tvxdb" export-csv "$study" | tail -n +2 | wc -l)
[ "$samples" -eq 30000 ] || { echo "$0: the study holds $samples samples, not 30000" >&2; exit 1; }

echo "load: $(uptime | sed 's/.*load average: //'), $(nproc) cores, $runs runs each"
echo "CSV: 30000 rows, $(stat -c %s "$work/rows.csv") bytes; study: $(stat -c %s "$study") bytes"
hyperfine --shell none --style none --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  --prepare "sh -c '$reset'" --prepare true -n "tvxdb import-csv" "$import" \
  -n "python3 csv" "$split" >/dev/null 2>"$work/hyperfine.txt" ||
  { cat "$work/hyperfine.txt" >&2; exit 1; }
jq -r '.results[] | "\(.command)\t\(.median * 1000 | . * 100 | round / 100)\t\(.min * 1000 |
  . * 100 | round / 100)\t\(.max * 1000 | . * 100 | round / 100)"' "$work/times.json" |
  while IFS=$'\t' read -r name median min max; do
    printf '  %-18s median %7s ms   min %7s   max %7s\n' "$name" "$median" "$min" "$max"
  done
jq -r '"  import / python3 csv: \(.results[0].median / .results[1].median * 100 | round / 100)"' \
  "$work/times.json"

sh -c "$reset"
peak=$(/usr/bin/time -v $import 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}')
echo "  peak memory of the import: $peak KiB"
