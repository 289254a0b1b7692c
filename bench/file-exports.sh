#!/usr/bin/env bash
# The maintenance window's file exports of ROWS rows x 10 columns (100,000 unless set), each
# against its yardstick in the same run, alternating round by round (ROUNDS, 9 unless set):
#   text:  the text export against the sqlite3 shell writing the same rows (stored as the same
#          texts) with -separator TAB -newline CRLF; the two files are checked equal byte for byte
#   xml:   the XML export against the text export
#   excel: the window's Excel export (column chooser, every column, its Excel component) against
#          LibreOffice headless converting a CSV of the same rows to xlsx (ROUNDS_EXCEL, 3 unless set)
# Ratios are medians of the per-round ratios, of processor time (user + system: what a loaded
# machine disturbs least) and of wall time. Files go to a folder in /dev/shm when there is one,
# so the disk does not time itself.
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
rows=${ROWS:-100000}
rounds=${ROUNDS:-9}
rounds_excel=${ROUNDS_EXCEL:-3}
bench="$build/bin/file_export_bench"
export QT_QPA_PLATFORM=offscreen
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
dir=$(mktemp -d "$base/file-exports.XXXXXX")
trap 'rm -rf "$dir"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
# report NAME OTHER LINES: medians of the sides and of the ratios.
report() {
  local name=$1 other=$2 lines=$3
  local ours_wall other_wall ours_cpu other_cpu cpu_ratio wall_ratio
  ours_wall=$(awk '{ print $1 }' <<<"$lines" | median)
  other_wall=$(awk '{ print $2 }' <<<"$lines" | median)
  ours_cpu=$(awk '{ print $3 }' <<<"$lines" | median)
  other_cpu=$(awk '{ print $4 }' <<<"$lines" | median)
  cpu_ratio=$(awk '{ print $3 / $4 }' <<<"$lines" | median)
  wall_ratio=$(awk '{ print $1 / $2 }' <<<"$lines" | median)
  echo "$name: $(calc "$ours_wall") s wall, $(calc "$ours_cpu") s processor;" \
    "$other: $(calc "$other_wall") s wall, $(calc "$other_cpu") s processor"
  echo "  ratio, median of $(wc -l <<<"$lines") rounds: processor $(calc "$cpu_ratio"), wall $(calc "$wall_ratio")"
}

echo "rows: $rows x 10 columns"
report "text export" "sqlite3 -separator" "$("$bench" text "$rows" "$rounds" "$dir" 2>/dev/null)"
report "XML export" "text export" "$("$bench" xml "$rows" "$rounds" "$dir" 2>/dev/null)"
report "Excel export (window)" "LibreOffice CSV to xlsx" \
  "$("$bench" excel "$rows" "$rounds_excel" "$dir" 2>/dev/null)"
