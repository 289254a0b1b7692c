#!/usr/bin/env bash
# exported-symbols.sh LIBRARY NAME...: the shared object makes visible exactly the NAMEs, no
# internal symbol and no runtime or Qt template instance.
set -eu
library=$1
shift
expected=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
# Only global symbols count: the linker leaves some unique template symbols in the dynamic
# table as local ones, which no one can bind to.
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[A-Z]$/ {print $3}' | LC_ALL=C sort |
           tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
echo "exports: $actual"
