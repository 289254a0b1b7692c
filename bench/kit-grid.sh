#!/usr/bin/env bash
# Scrolls the kit's data grid page by page from the first to the last row, offscreen, over
# 1,000 and over 100,000 rows (grid_bench), and a plain QTableView over the same 1,000 display
# texts as the reference. Prints each per-page time (median of three runs of 5,264 pages each,
# interleaved so that a change in the machine's load falls on all three alike) and the ratios:
# a page must cost the same whatever the number of rows, and close to what Qt's own view costs.
#   bench/kit-grid.sh [build folder, default build]
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
QT_QPA_PLATFORM=offscreen "$build/bin/grid_bench" --benchmark_format=csv \
    --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true 2>/dev/null |
  awk -F, '/_median"?,/ { gsub(/"/, "", $1); split($1, p, "/"); t[p[1] "/" p[2]] = $3; u = $5 }
           END {
             gsub(/"/, "", u)
             g1 = t["GridPageScroll/1000"]; g2 = t["GridPageScroll/100000"]
             r = t["QTableViewPageScroll/1000"]
             printf "per-page paint, grid, 1,000 rows: %.0f %s\n", g1, u
             printf "per-page paint, grid, 100,000 rows: %.0f %s\n", g2, u
             printf "per-page paint, plain QTableView, 1,000 rows: %.0f %s\n", r, u
             printf "grid 100,000 rows / grid 1,000 rows: %.2f\n", g2 / g1
             printf "grid 1,000 rows / plain QTableView: %.2f\n", g1 / r
           }'
