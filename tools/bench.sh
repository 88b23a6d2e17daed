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
awk -v s="$size" 'BEGIN { printf "Velmora.exe: %d bytes (%.1f KiB of the 300 KiB budget)\n", s, s / 1024 }'
echo "imports: $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
echo "sections (bytes):"
x86_64-w64-mingw32-objdump -h "$exe" | while read -r _ name size _; do
  [[ $name == .* ]] && printf '  %-8s %8d\n' "$name" "0x$size"
done
# The built-in files as packed into the executable by the build.
sed -n 's/^ *{"\(assets\/[^"]*\)", file[0-9]*, \([0-9]*\), \([0-9]*\)},/\1 \2 \3/p' \
    "$build/generated/builtin_files.cpp" |
  awk '{ printf "  %-20s %6d bytes packed from %6d\n", $1, $2, $3; p += $2; u += $3 }
       END { printf "built-in files: %d bytes packed from %d (%.0f%%)\n", p, u, 100 * p / u }'
echo "the icon is also resource icon group 1: $(stat -c %s "$here/../assets/Velmora.ico") bytes"

echo "== timings (inside Wine, $runs runs each)"
"$here/wine-run" --fresh "$build" "$build/tests/bench.exe" fallback "$runs"
for extra in "$here"/bench-*.sh; do
  [ -x "$extra" ] && "$extra" "$build"
done
exit 0
