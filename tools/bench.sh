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
awk -v s="$size" 'BEGIN { printf "Velmora.exe: %d bytes (%.1f KiB of the 240 KiB limit, %d bytes to spare)\n",
                            s, s / 1024, 245760 - s }'
updating=$build/tests/updates/Velmora.exe
[ -f "$updating" ] && echo "tests/updates/Velmora.exe (the update code linked in): $(stat -c %s "$updating") bytes," \
  "$(( $(stat -c %s "$updating") - size )) more"
echo "imports: $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
echo "sections (bytes):"
x86_64-w64-mingw32-objdump -h "$exe" | while read -r _ name size _; do
  [[ $name == .* ]] && printf '  %-8s %8d\n' "$name" "0x$size"
done
# The built-in files as packed into the executable by the build.
sed -n 's/^ *{"\(assets\/[^"]*\)", file[0-9]*, \([0-9]*\), \([0-9]*\)},/\1 \2 \3/p' \
    "$build/generated/builtin_files.cpp" |
  awk '{ printf "  %-20s %6d bytes packed from %6d\n", $1, $2, $3; p += $2; u += $3 }
       # No rows: the generated table no longer reads as this pattern expects.
       END { if (u > 0) printf "built-in files: %d bytes packed from %d (%.0f%%)\n", p, u, 100 * p / u
             else print "built-in files: table not found in generated/builtin_files.cpp" }'
echo "assets/Velmora.ico ($(stat -c %s "$here/../assets/Velmora.ico") bytes) is made from resource icon group 1, not packed"

echo "== timings (inside Wine, $runs runs each)"
bench() { "$here/wine-run" --fresh "$build" "$build/tests/bench.exe" "$@"; }
bench fallback "$runs"
# The installed app's start with the stand-in runtime: process start to the app window
# shown and to the runtime environment created, against a minimal program's window.
bench app "$runs"
# Each installation and removal waits out fixed pauses (1.79 s installing, about 2 s of
# the uninstaller's interpreter): fewer runs than the other timings.
slow=$(( runs > 5 ? 5 : runs ))
bench install "$slow"
bench uninstall "$slow"
bench silent "$runs"
exit 0
