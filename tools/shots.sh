#!/usr/bin/env bash
# Pictures of the language chooser and every wizard page, in the three languages at 96,
# 120, 144 and 192 dpi (and in Kurmanji at 96 dpi in high contrast), and of the app's offline page in the three languages at 100 and
# 200 %, as PNG files in BUILD/shots:  shots.sh BUILD_DIR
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

# The stand-in runtime draws no page: the offline page, as the app's own code makes it
# (tests/tools/offlineprobe.cpp), is rendered by Chromium. Its only fonts are the Tahoma
# that Wine brings, the installer pictures' font, which has the Arabic letters, so that
# every machine draws the same.
web=$(mktemp -d)
trap 'rm -rf "$web"' EXIT
"$here/wine-run" --fresh "$build" "$build/tests/offlineprobe.exe" "Z:$web" \
  || { echo "shots: writing the offline pages failed" >&2; exit 1; }
cat >"$web/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/wine/fonts</dir>
  <cachedir>$web/fontcache</cachedir>
  <selectfont>
    <rejectfont><glob>/usr/share/wine/fonts/*</glob></rejectfont>
    <acceptfont><glob>/usr/share/wine/fonts/tahoma*</glob></acceptfont>
  </selectfont>
  <alias binding="same"><family>sans-serif</family><prefer><family>Tahoma</family></prefer></alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
  </match>
</fontconfig>
EOF
for lang in ckb bad kmr; do
  for d in 96 192; do
    # A fresh profile each time, its temporary files in it; the timeout ends the whole
    # process group, so that a hung Chromium cannot hold the suite.
    profile=$(mktemp -d "$web/profile.XXXXXX")
    FONTCONFIG_FILE=$web/fonts.conf HOME=$profile TMPDIR=$profile timeout -k 5 60 chromium --headless \
      --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --hide-scrollbars --force-color-profile=srgb \
      --force-device-scale-factor=$((d / 96)) --user-data-dir="$profile/data" --window-size=960,640 \
      --screenshot="$web/shot.png" "file://$web/offline-$lang.html" >"$web/chromium.log" 2>&1
    status=$?
    rm -rf "$profile"
    if [ $status -ne 0 ] || [ ! -s "$web/shot.png" ]; then
      echo "shots: Chromium did not picture offline-$lang.html (status $status):" >&2
      tail -n 20 "$web/chromium.log" >&2
      exit 1
    fi
    /usr/bin/convert "$web/shot.png" -strip "$out/offline-$lang-$d.png" || exit 1
    rm -f "$web/shot.png"
    n=$((n + 1))
  done
done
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
