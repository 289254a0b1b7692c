#!/usr/bin/env bash
# libRIrAziri.so must make visible exactly the module's entry points: no internal symbol,
# no runtime or Qt template instance.
set -eu
expected="CambiarAltura CambiarTamano CambiarTamanoW PFormCreate ZOpLoadDll ZOpLoadDllW ZOpSetProgramLauncher ZOpUnLoadDll getServerGuidNet getServerGuidNetW getServerNameNet getServerNameNetW getServerPublicT getServerPublicTW"
# Only global symbols count: the linker leaves some unique template symbols in the dynamic
# table as local ones, which no one can bind to.
actual=$(nm -D --defined-only "$1" | awk '$2 ~ /^[A-Z]$/ {print $3}' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
echo "exports: $actual"
