#!/usr/bin/env bash
# Pictures of the language chooser and every wizard page, in the three languages at 96,
# 120, 144 and 192 dpi, as PNG files in BUILD/shots:  shots.sh BUILD_DIR
# Fails when a control's text does not fit it (tests/tools/shots.cpp prints which). With
# --check SOURCE_DIR, also fails when a picture kept in docs/shots no longer matches its
# fresh counterpart.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
check=""
[ "${2:-}" = --check ] && check=$3
out=$build/shots
rm -rf "$out"
mkdir -p "$out/bmp"
# A screen that holds the wizard whole at 192 dpi.
VELMORA_SCREEN=1920x1200 "$here/wine-run" --fresh "$build" "$build/tests/shots.exe" "Z:$out/bmp" \
  || { echo "shots: walking the windows failed, or a text does not fit its control (above)" >&2; exit 1; }
n=0
for f in "$out"/bmp/*.bmp; do
  /usr/bin/convert "$f" -strip "$out/$(basename "${f%.bmp}").png" || exit 1
  n=$((n + 1))
done
rm -rf "$out/bmp"
echo "shots: $n pictures in $out"
[ -n "$check" ] || exit 0
status=0
for doc in "$check"/docs/shots/*.png; do
  fresh=$out/$(basename "$doc")
  if [ ! -f "$fresh" ]; then
    echo "shots: $(basename "$doc") is no longer made" >&2; status=1; continue
  fi
  # Count of differing pixels; a small fuzz absorbs anti-aliasing noise, not changes.
  diff=$(/usr/bin/compare -metric AE -fuzz 8% "$doc" "$fresh" null: 2>&1 >/dev/null)
  if [ "${diff%%.*}" != 0 ]; then
    echo "shots: docs/shots/$(basename "$doc") differs from the fresh picture in $diff pixels;" \
         "copy $fresh over it if the change is meant" >&2
    status=1
  fi
done
exit $status
