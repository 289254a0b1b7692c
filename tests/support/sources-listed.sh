#!/usr/bin/env bash
# sources-listed.sh [ROOT]: every library and program names each of its files in its
# CMakeLists.txt (the lists are written out, never globbed), so that no source is left out of
# the build and no header out of its own compile check; in tests/, bench/ and fuzz/ every .cpp
# file is named, so that no case is left out. A file belongs to the nearest folder above it
# with a CMakeLists.txt. Prints every file left out and fails on any.
set -u
root=${1:-$(git rev-parse --show-toplevel)}
cd "$root" || exit 2

status=0
while IFS= read -r list; do
  dir=$(dirname "$list")
  [ "$dir" = . ] && continue
  case "$dir" in
    tests | tests/* | bench | bench/* | fuzz | fuzz/*) headers=0 ;;
    *) headers=1 ;;
  esac
  while IFS= read -r file; do
    [[ $file == *.h && $headers -eq 0 ]] && continue
    rel=${file#"$dir"/}
    # The file belongs to a nearer folder with a list of its own.
    owner=$(dirname "$file")
    while [ "$owner" != "$dir" ] && [ ! -f "$owner/CMakeLists.txt" ]; do owner=$(dirname "$owner"); done
    [ "$owner" != "$dir" ] && continue
    if ! grep -qE "(^|[[:space:]/])${rel//./\\.}([[:space:])]|$)" "$list"; then
      echo "$file is not named in $list"
      status=1
    fi
  done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done < <(find . -name CMakeLists.txt -not -path './build*' -not -path './.git/*' | sed 's#^\./##' | sort)
[ $status -eq 0 ] && echo "sources: every file is named in its folder's list"
exit $status
