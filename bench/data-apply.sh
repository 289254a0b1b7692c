#!/usr/bin/env bash
# ApplyUpdates of 10,000 inserted NM_DESDO rows (ROWS to change it) through the embedded
# server in one request, against plain prepared QtSql inserts of as many rows in one
# transaction on the same database file, in the same run (medians of five).
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
rows=${ROWS:-10000}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
bench="$build/bin/data_bench"
"$bench" prepare "$home" 1000
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
runs=$("$bench" apply "$home" "$rows" 5)
ours=$(awk '{ print $1 }' <<<"$runs" | median)
reference=$(awk '{ print $2 }' <<<"$runs" | median)
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
echo "ApplyUpdates of $rows rows: $(calc "$ours") s; prepared QtSql inserts: $(calc "$reference") s"
echo "ApplyUpdates / QtSql: $(calc "$ours / $reference") (target at most 1.5)"
