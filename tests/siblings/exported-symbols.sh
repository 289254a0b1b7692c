#!/usr/bin/env bash
# exported-symbols.sh LIBRARY NAME...: the shared object makes visible exactly the NAMEs, no
# internal symbol and no runtime or Qt template instance.
set -eu
library=$1
shift
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//')
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
echo "exports: $actual"
