#!/usr/bin/env bash
# Checks the dependency rules between folders over the #include lines: a folder may
# include only itself and the folders below it. Prints every breach and fails on any.
set -u
root=${1:-$(git rev-parse --show-toplevel)}
cd "$root" || exit 2

# folder -> the repository folders its files may include (besides Qt and the system).
declare -A allowed=(
  [platform/rtl]="platform/rtl"
  [platform/win]="platform/win platform/rtl"
  [protocol]="protocol platform/rtl"
  [server]="server protocol platform/rtl"
  [appserver]="appserver server protocol platform/rtl"
  [platform/data]="platform/data protocol platform/rtl platform/win server"
  [platform/kit]="platform/kit platform/data platform/rtl platform/win protocol"
  [platform/report]="platform/report platform/data platform/rtl platform/win protocol"
  # The report engine's windows (preview, designer) ask through the kit's dialogs seam.
  [platform/report/preview]="platform/report platform/kit platform/data platform/rtl platform/win protocol"
  [platform/report/designer]="platform/report platform/kit platform/data platform/rtl platform/win protocol"
  # The folders of src, lowest first: the session, the services, the framework, the auxiliary
  # windows, the deductions, and the exported module over all of them. The siblings' plain C
  # headers describe the functions loaded with dlopen; nothing else of theirs may be included.
  [src/session]="src/session platform/rtl platform/win"
  [src/services]="src/services src/session platform protocol"
  [src/framework]="src/framework src/services src/session platform protocol
                   siblings/ZOpError/ZOpError.h siblings/ZOpParams/ZOpParams.h"
  [src/auxiliary]="src/auxiliary src/framework src/services src/session platform protocol"
  [src/deductions]="src/deductions src/auxiliary src/framework src/services src/session platform
                    protocol"
  [src/module]="src/module src/deductions src/auxiliary src/framework src/services src/session
                platform protocol"
  [siblings]="siblings platform/rtl platform/win"
  [host]="host platform/rtl platform/win siblings/ZOpParams/ZOpParams.h src/module/Exports.h"
)
# Folders that must stay free of widgets.
no_widgets="platform/rtl platform/win protocol server platform/data"

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    # A file is judged by the most specific folder that has a rule of its own.
    owner=$folder
    for f in "${!allowed[@]}"; do
      case "$file" in "$f"/*) [ ${#f} -gt ${#owner} ] && owner=$f ;; esac
    done
    [ "$owner" != "$folder" ] && continue
    inc=$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"${line#*:}")
    ok=0
    for a in ${allowed[$folder]}; do
      case "$inc" in "$a" | "$a"/*) ok=1 ;; esac
    done
    # A plain file name next to the including file is fine.
    [[ "$inc" != */* ]] && ok=1
    if [ $ok -eq 0 ]; then
      echo "$file includes $inc, which $folder may not use"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#include[[:space:]]*"' --include='*.h' --include='*.cpp' "$folder" \
             | sed -E 's/^([^:]+):[0-9]+:/\1:/')
done
# Every folder of src has its place in the order above.
for folder in src/*/; do
  folder=${folder%/}
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "$folder has no place in the order of the src folders (tests/layering.sh)"
    status=1
  fi
done
for folder in $no_widgets; do
  [ -d "$folder" ] || continue
  if hits=$(grep -rnE '#include[[:space:]]*<(QtWidgets|QtGui|QWidget|QApplication|QDialog|QMainWindow)' \
              --include='*.h' --include='*.cpp' "$folder"); then
    echo "$hits"
    echo "$folder must not include widget or GUI headers"
    status=1
  fi
done
[ $status -eq 0 ] && echo "layering: every include keeps to its folder's rules"
exit $status
