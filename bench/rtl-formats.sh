#!/usr/bin/env bash
# Runs the pattern benchmarks and prints each one's time as a ratio to its Qt reference,
# measured in the same run.
set -euo pipefail
build=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}
"$build/bin/rtl_bench" --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
  awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); t[$1] = $3 }
           END {
             printf "FormatFloat \"#,##0.00\" / QLocale::toString(f, 2): %.2f\n", t["FormatFloatGrouped"] / t["ReferenceQLocaleGrouped"]
             printf "FormatDateTime \"dd/mm/yyyy hh:nn:ss\" / QDateTime::toString: %.2f\n", t["FormatDateTimeFull"] / t["ReferenceQDateTimeFull"]
           }'
