#!/usr/bin/env bash
# Makes the template Wine prefix that every test copies: made once per build folder,
# since a new prefix takes about 15 s.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
tpl=$build/wine/template
stamp=$build/wine/template.ok
# A newer script means a different template.
if [ -f "$stamp" ] && [ "$stamp" -nt "$0" ] && [ "$stamp" -nt "$here/fake-default-browser" ]; then exit 0; fi
. "$here/wine-env.sh"
rm -rf "$build/wine"
mkdir -p "$build/wine/home"
export WINEPREFIX=$tpl HOME=$build/wine/home
echo "velmora: preparing the Wine template prefix" >&2
wineboot -i >/dev/null 2>&1 </dev/null
wineserver -w
# Debian's Wine does not load its own fonts: without them Arabic script shows as boxes.
cp /usr/share/wine/fonts/*.ttf "$tpl/drive_c/windows/Fonts/" 2>/dev/null || true
# Desktop and friends link into $HOME; tests need real folders inside the prefix.
for d in "$tpl"/drive_c/users/*/*; do
  if [ -L "$d" ]; then rm "$d"; mkdir -p "$d"; fi
done
# N: is a network drive as the system reports it (GetDriveType), for what the installer
# does on a share; its folder lies inside the prefix, so that every copy has its own. Wine
# reads drive types when it starts, so this belongs in the template.
mkdir -p "$tpl/drive_n"
ln -s ../drive_n "$tpl/dosdevices/n:"
reg=$(mktemp --suffix=.reg)
cat > "$reg" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]
"n:"="network"

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"Segoe UI"="Tahoma"

[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]
"Browsers"="$here/fake-default-browser"
REG
wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 </dev/null
rm -f "$reg"
wineserver -w
touch "$stamp"
