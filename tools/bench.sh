#!/usr/bin/env bash
# Prints the benchmark figures: size and imports of the executable, and timings measured
# inside Wine against minimal programs doing the same.  bench.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
exe=$build/Velmora.exe
runs=${VELMORA_BENCH_RUNS:-9}

echo "== executable"
size=$(stat -c %s "$exe")
printf 'Velmora.exe: %d bytes (%.1f KiB of the 300 KiB budget)\n' "$size" "$(echo "$size/1024" | bc -l)"
echo "imports: $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
echo "sections (bytes):"
x86_64-w64-mingw32-objdump -h "$exe" | while read -r _ name size _; do
  [[ $name == .* ]] && printf '  %-8s %8d\n' "$name" "0x$size"
done
assets=0
for f in "$here"/../assets/Velmora.ico "$here"/../assets/logo*.bmp; do assets=$((assets + $(stat -c %s "$f"))); done
icon=$(stat -c %s "$here/../assets/Velmora.ico")
echo "built-in files: $assets bytes; the icon is in the executable twice (resource and file): $icon bytes each"

echo "== timings (inside Wine, $runs runs each)"
"$here/wine-run" --fresh "$build" "$build/tests/bench.exe" fallback "$runs"
for extra in "$here"/bench-*.sh; do
  [ -x "$extra" ] && "$extra" "$build"
done
exit 0
