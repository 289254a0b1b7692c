#!/usr/bin/env bash
# Time from the host's ZOpLoadDllW to the module's window shown with its empty grid, over the
# embedded demo database (warm), against a plain Qt window with one empty QTableView shown in
# the same run (window_load_bench). Prints the medians of five interleaved runs and the
# ratios; the target is at most 3. The load includes the login's Argon2id password check,
# timed on its own as well: the second ratio is the load without it.
#   bench/window-load.sh [build folder, default build]
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
QT_QPA_PLATFORM=offscreen "$build/bin/window_load_bench" --benchmark_format=csv \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true 2>/dev/null |
  awk -F, '/_median"?,/ { gsub(/"/, "", $1); split($1, p, "/"); t[p[1]] = $3; u = $5 }
           END {
             gsub(/"/, "", u)
             m = t["ModuleWindowLoad"]; r = t["QTableViewShow"]; h = t["PasswordCheck"]
             printf "module window, load to shown: %.2f %s\n", m, u
             printf "  of which the login password check: %.2f %s\n", h, u
             printf "plain QTableView window, shown: %.2f %s\n", r, u
             printf "module / plain QTableView: %.2f\n", m / r
             printf "module without the password check / plain QTableView: %.2f\n", (m - h) / r
           }'
