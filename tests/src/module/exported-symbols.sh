#!/usr/bin/env bash
# libRIrAziri.so must make visible exactly the module's entry points: no internal symbol,
# no runtime or Qt template instance.
set -eu
expected="getServerGuidNet getServerGuidNetW getServerNameNet getServerNameNetW getServerPublicT getServerPublicTW"
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
echo "exports: $actual"
