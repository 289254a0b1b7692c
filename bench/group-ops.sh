#!/usr/bin/env bash
# The window's group update and column sum over ROWS NM_DESDO rows of one company (100,000
# unless set), each against the sqlite3 shell running the same statement in the same run,
# alternating round by round (ROUNDS, 9 unless set):
#   update: the group update's "Log General" statement over a tenth of the rows, through
#           EjecutarSQL on the embedded server, against sqlite3 running the same UPDATE (its
#           values written in) on a copy of the database file taken before the round
#   sum:    the column sum's statement over every row through CdsTemporal's provider, against
#           sqlite3 running the same SUM on the file
# Ratios are medians of the per-round ratios, of wall time and of processor time. The database
# goes to a folder in /dev/shm when there is one, so the disk does not time itself.
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
rows=${ROWS:-100000}
rounds=${ROUNDS:-9}
bench="$build/bin/group_bench"
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
home=$(mktemp -d "$base/group-ops.XXXXXX")
trap 'rm -rf "$home"' EXIT
"$bench" prepare "$home" "$rows"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
report() {
  local name=$1 target=$2 lines=$3
  echo "$name: ours $(awk '{ print $1 }' <<<"$lines" | median) s wall," \
    "sqlite3 $(awk '{ print $2 }' <<<"$lines" | median) s wall"
  echo "  ratio, median of $(wc -l <<<"$lines") rounds: wall $(calc "$(awk '{ print $1 / $2 }' <<<"$lines" | median)")," \
    "processor $(calc "$(awk '{ print $3 / $4 }' <<<"$lines" | median)") (target at most $target)"
}

echo "rows: $rows"
report "group update of a tenth of the rows" 1.5 "$("$bench" update "$home" "$rounds")"
report "column sum over every row" 2 "$("$bench" sum "$home" "$rounds")"
