#!/usr/bin/env bash
# Scrolls the kit's data grid page by page from the first to the last row, offscreen, over
# 1,000 and over 100,000 rows (grid_bench), and prints each per-page time (median of five
# runs) and their ratio: a page must cost the same whatever the number of rows.
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
QT_QPA_PLATFORM=offscreen "$build/bin/grid_bench" --benchmark_format=csv \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  awk -F, '/_median"?,/ { gsub(/"/, "", $1); split($1, p, "/"); t[p[2]] = $3; u = $5 }
           END {
             gsub(/"/, "", u)
             printf "per-page paint, 1,000 rows: %.0f %s\n", t["1000"], u
             printf "per-page paint, 100,000 rows: %.0f %s\n", t["100000"], u
             printf "100,000 rows / 1,000 rows: %.2f\n", t["100000"] / t["1000"]
           }'
