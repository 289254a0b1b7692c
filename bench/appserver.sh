#!/usr/bin/env bash
# The HTTP front end on loopback: a zentia-appserver over a SQLite file of 100,000 NM_DESDO
# rows (ROWS to change it), measured with net_bench against references in the same run:
# a small provider open against the same statement through QtSql, requests per second with
# 8 clients (CLIENTS), and opening every row against the sqlite3 command (medians of five).
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
rows=${ROWS:-100000}
clients=${CLIENTS:-8}
home=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" || true
  rm -rf "$home"
}
trap cleanup EXIT
"$build/bin/data_bench" prepare "$home" "$rows"
db="$home/zdblocal/zentia.db"
select="SELECT * FROM NM_DESDO"

"$build/bin/zentia-appserver" --db "sqlite:$db" --listen 127.0.0.1:0 --threads "$clients" \
  >"$home/server.out" 2>/dev/null &
pid=$!
for _ in $(seq 100); do
  grep -q "Escuchando en" "$home/server.out" && break
  sleep 0.1
done
port=$(sed -n 's/^Escuchando en .*:\([0-9]*\)$/\1/p' "$home/server.out")
computer="127.0.0.1:$port"
bench="$build/bin/net_bench"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

read -r http direct < <("$bench" roundtrip "$computer" "$db" 201)
echo "small provider open over HTTP: $(calc "$http * 1e6") µs; QtSql directly: $(calc "$direct * 1e6") µs;" \
  "ratio $(calc "$http / $direct") (target at most 3)"

rps=$("$bench" rps "$computer" "$clients" 5)
echo "requests per second with $clients clients: $rps"

sqlite3 "$db" "$select" >/dev/null
reference=$(for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  sqlite3 "$db" "$select" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
done | median | awk '{ print $1 / 1e6 }')
ours=$("$bench" open "$computer" 6 | tail -n 5 | awk '{ print $1 }' | median)
echo "open of $rows rows over HTTP: $(calc "$ours") s; sqlite3 to /dev/null: $(calc "$reference") s;" \
  "ratio $(calc "$ours / $reference") (target at most 3)"
