#!/usr/bin/env bash
# Opens every row of an NM_DESDO of 100,000 rows (ROWS to change it) through the embedded
# server into an SClientDataSet, against the sqlite3 command printing the same SELECT to
# /dev/null, in the same run (medians of five after one warm-up). Then the open's memory:
# the resident-set high-water mark of a process doing one open, against the rows' text size.
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
rows=${ROWS:-100000}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
bench="$build/bin/data_bench"
"$bench" prepare "$home" "$rows"
db="$home/zdblocal/zentia.db"
select="SELECT * FROM NM_DESDO"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

sqlite3 "$db" "$select" >/dev/null
reference=$(for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  sqlite3 "$db" "$select" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
done | median | awk '{ print $1 / 1e6 }')
opens=$("$bench" open "$home" 6 | tail -n 5)
ours=$(awk '{ print $1 }' <<<"$opens" | median)
bytes=$(awk '{ print $4 }' <<<"$opens" | median)
server=$(awk '{ print $2 }' <<<"$opens" | median)
text=$(sqlite3 "$db" "$select" | wc -c)
read -r before peak server_peak count storage < <("$bench" openmem "$home")

calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
echo "rows: $count, text of the rows: $(calc "$text / 1e6") MB"
echo "sqlite3 to /dev/null: $(calc "$reference") s; SClientDataSet open: $(calc "$ours") s" \
  "(server $(calc "$server") s, client $(calc "$ours - $server") s)"
echo "open / sqlite3: $(calc "$ours / $reference") (target at most 2)"
echo "memory: RSS before the open $(calc "$before / 1000") MB, high-water during it" \
  "$(calc "$peak / 1000") MB (when the server had answered: $(calc "$server_peak / 1000") MB);" \
  "response $(calc "$bytes / 1e6") MB, row storage $(calc "$storage / 1e6") MB"
echo "peak growth of the open / text: $(calc "($peak - $before) * 1024 / $text") (target at most 3);" \
  "whole process peak / text: $(calc "$peak * 1024 / $text")"
echo "client's share (response bytes + row storage) / text: $(calc "($bytes + $storage) / $text")"
