#!/usr/bin/env bash
# Checks of the build itself, run by CTest:
#   check-build.sh reproducible SOURCE BUILD   another clean build elsewhere gives the same bytes
#   check-build.sh bad-home-url SOURCE         configuring with an unusable home address fails clearly
#   check-build.sh hardened SOURCE BUILD       imports, mitigation flags, sections and resources (tools/check-pe.py)
set -uo pipefail
what=$1 src=$2
tmp=$(mktemp -d /tmp/velmora-check.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
case "$what" in
  reproducible)
    build=$3
    settings=()
    for v in VELMORA_HOME_URL VELMORA_SITE_URL VELMORA_SITE_HOST; do
      settings+=("-D$v=$(sed -n "s/^$v:STRING=//p" "$build/CMakeCache.txt")")
    done
    # A different, longer path: any build path that leaks into the binary shows up.
    other=$tmp/another/build/folder
    cmake -S "$src" -B "$other" -DBUILD_TESTING=OFF "${settings[@]}" >/dev/null || exit 1
    cmake --build "$other" --target Velmora --parallel 2 >/dev/null || exit 1
    if cmp "$build/Velmora.exe" "$other/Velmora.exe"; then
      echo "identical: $(stat -c %s "$other/Velmora.exe") bytes"
    else
      echo "the two builds differ"; exit 1
    fi
    ;;
  bad-home-url)
    status=0
    for url in "http://velmora.example/home" "https://velmora.example/" "https://velmora.example/home/x" \
               "https://velmora.example/Home" "ftp://velmora.example/home" "velmora.example/home"; do
      out=$(cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_HOME_URL=$url" 2>&1)
      if [ $? -eq 0 ] || ! grep -q "VELMORA_HOME_URL must be an https address whose path is /home" <<<"$out"; then
        echo "accepted or unclear for $url"; status=1
      fi
      rm -rf "$tmp/b"
    done
    out=$(cmake -S "$src" -B "$tmp/b" -DBUILD_TESTING=OFF "-DVELMORA_HOME_URL=https://kurd.example.org/home" 2>&1) \
      || { echo "a good address was refused: $out"; status=1; }
    exit $status
    ;;
  hardened)
    python3 "$src/tools/check-pe.py" "$3/Velmora.exe"
    ;;
esac
