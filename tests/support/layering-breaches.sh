#!/usr/bin/env bash
# layering-breaches.sh CHECKER: the layering check, run over a small tree of breaches, names
# each of them and fails; over the same tree without them it passes.
set -u
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{session,services,framework,auxiliary,deductions,module}
echo '#include "src/session/SessionState.h"' >"$tree/src/services/Uses.cpp"
echo '#include "src/framework/FormaMaestro.h"' >"$tree/src/deductions/Uses.cpp"
echo '#include "src/module/Exports.h"' >"$tree/src/module/Uses.cpp"

if ! out=$(bash "$checker" "$tree"); then
  echo "$out"
  echo "a tree that keeps the order was refused"
  exit 1
fi

echo '#include "src/services/TextFile.h"' >"$tree/src/session/Breach.cpp"
echo '#include "src/auxiliary/Captura.h"' >"$tree/src/framework/Breach.cpp"
echo '#include "src/module/ModuleObjects.h"' >"$tree/src/deductions/Breach.cpp"
mkdir "$tree/src/documents"
expected=(
  "src/session/Breach.cpp includes src/services/TextFile.h, which src/session may not use"
  "src/framework/Breach.cpp includes src/auxiliary/Captura.h, which src/framework may not use"
  "src/deductions/Breach.cpp includes src/module/ModuleObjects.h, which src/deductions may not use"
  "src/documents has no place in the order of the src folders (tests/layering.sh)"
)
if out=$(bash "$checker" "$tree"); then
  echo "$out"
  echo "the breaches passed the check"
  exit 1
fi
status=0
for line in "${expected[@]}"; do
  if ! grep -qxF "$line" <<<"$out"; then
    echo "missing: $line"
    status=1
  fi
done
[ $status -ne 0 ] && echo "$out"
exit $status
