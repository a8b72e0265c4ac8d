#!/usr/bin/env bash
# Makes the README's pictures of the comparison window, at 96 and 144 dpi, from the end-to-end
# case that copies a make-up in one game folder and compares it in another. They go to docs/, or
# to the folder given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/win32
folder=$(cd "${1:-$root/docs}" && pwd)
"$root/tools/wine-prefix.sh" "$build"
for case in "makeup_copied_and_compared comparison" \
  "dpi144_makeup_copied_and_compared comparison-144dpi"; do
  set -- $case
  shot=$folder/$2.png
  ZANDREL_SHOT=$shot ZANDREL_ALONE=1 "$root/tests/e2e/run.sh" "$build" "$1"
  echo "screenshot: $shot"
done
