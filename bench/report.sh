#!/usr/bin/env bash
# The printed deduction list (the design "Imprimir" prints) over generated rows:
# 1. ROWS rows (10,000 unless set) prepared and written to PDF by report_bench, against
#    LibreOffice headless converting a tab-separated file of the same rows to PDF (a user's
#    alternative), whole processes, run in turn five times after one warm-up each; the median
#    of the pairs' ratios, and pages per second.
# 2. MEMROWS rows (100,000 unless set) prepared: the growth of the resident-set high-water mark
#    during the preparation against the rows' text size (the tab-separated file's bytes).
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
rows=${ROWS:-10000}
memrows=${MEMROWS:-100000}
bench="$build/bin/report_bench"
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
now() { date +%s.%N; }

"$bench" tsv "$rows" "$work/filas.csv" 2>/dev/null
office() {
  soffice -env:UserInstallation="file://$work/perfil" --headless --infilter="CSV:9,34,76,1" \
    --convert-to pdf --outdir "$work" "$work/filas.csv" >/dev/null 2>&1
}
ours() { "$bench" pdf "$rows" "$work/listado.pdf" 2>/dev/null; }

office
ours >/dev/null
ratios=()
ours_times=()
office_times=()
for _ in 1 2 3 4 5; do
  t0=$(now); ours >"$work/ours.txt"; t1=$(now)
  office; t2=$(now)
  a=$(calc "$t1 - $t0"); b=$(calc "$t2 - $t1")
  ours_times+=("$a"); office_times+=("$b")
  ratios+=("$(awk "BEGIN { printf \"%.3f\", ($t1 - $t0) / ($t2 - $t1) }")")
done
read -r prepare write pages <"$work/ours.txt"
ratio=$(printf '%s\n' "${ratios[@]}" | median)
ours_median=$(printf '%s\n' "${ours_times[@]}" | median)
office_median=$(printf '%s\n' "${office_times[@]}" | median)
office_pages=$(pdfinfo "$work/filas.pdf" | awk '/^Pages:/ { print $2 }')

echo "rows: $rows"
echo "report_bench (whole process): $ours_median s for $pages pages" \
  "(in process: preparing $prepare s, writing the PDF $write s;" \
  "$(calc "$pages / ($prepare + $write)") pages per second)"
echo "LibreOffice headless, tab-separated file to PDF: $office_median s for $office_pages pages"
echo "ours / LibreOffice, median of the pairs: $(calc "$ratio") (target at most 0.5); pairs: ${ratios[*]}"

read -r text before peak mempages memuse < <("$bench" mem "$memrows" 2>/dev/null)
echo "rows: $memrows; their text: $(calc "$text / 1048576") MB; $mempages pages"
echo "peak RSS growth while preparing: $(calc "($peak - $before) / 1024") MB" \
  "(RSS before $(calc "$before / 1024") MB); the prepared pages hold $(calc "$memuse / 1048576") MB"
echo "growth / text: $(calc "($peak - $before) * 1024 / $text") (target at most 5)"
