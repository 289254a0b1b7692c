#!/usr/bin/env bash
# TscExcelExport of ROWS rows x 10 columns (100,000 unless set) against a bare libxlsxwriter
# loop writing the same cells, in the same process and run (medians of five rounds after one
# warm-up); then the export's memory: the growth of the resident-set high-water mark of a
# process doing one export over its size before, against the bare loop and against an export
# of four times the rows (constant-memory mode keeps it flat).
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
rows=${ROWS:-100000}
bench="$build/bin/export_bench"
export QT_QPA_PLATFORM=offscreen

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

rounds=$("$bench" compare "$rows" 6 2>/dev/null | tail -n 5)
ours=$(awk '{ print $1 }' <<<"$rounds" | median)
bare=$(awk '{ print $2 }' <<<"$rounds" | median)
ratios=$(awk '{ printf "%.2f ", $1 / $2 }' <<<"$rounds")
ratio=$(awk '{ print $1 / $2 }' <<<"$rounds" | median)
read -r ours_before ours_peak < <("$bench" mem ours "$rows" 2>/dev/null)
read -r bare_before bare_peak < <("$bench" mem bare "$rows" 2>/dev/null)
read -r big_before big_peak < <("$bench" mem ours "$((rows * 4))" 2>/dev/null)

echo "rows: $rows x 10 columns"
echo "TscExcelExport: $(calc "$ours") s; bare libxlsxwriter loop: $(calc "$bare") s"
echo "export / bare loop, median of the rounds: $(calc "$ratio") (target at most 1.3);" \
  "rounds: $ratios"
echo "peak RSS growth during the export: $(calc "($ours_peak - $ours_before) / 1024") MB" \
  "(RSS before $(calc "$ours_before / 1024") MB); bare loop:" \
  "$(calc "($bare_peak - $bare_before) / 1024") MB; $((rows * 4)) rows:" \
  "$(calc "($big_peak - $big_before) / 1024") MB"
