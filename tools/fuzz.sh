#!/usr/bin/env bash
# Runs the fuzz targets built in FUZZ_BUILD (from tests/fuzz), one after the other:
#   fuzz.sh FUZZ_BUILD --seconds N [TARGET...]  each for N seconds, from the committed seeds
#                                               and the corpus grown so far in FUZZ_BUILD/corpus
#   fuzz.sh FUZZ_BUILD --runs N [TARGET...]     each for N inputs from a fixed random seed and
#                                               the committed seeds only (the smoke test)
# Prints the executions per target. A broken property or a sanitizer report keeps the
# input in FUZZ_BUILD/findings, prints what failed and makes the status 1.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/../tests/fuzz
build=$1 mode=$2 amount=$3
shift 3
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target built there (tests/fuzz/CMakeLists.txt lists them).
  for f in "$build"/*_fuzz; do [ -x "$f" ] && targets+=("$(basename "$f" _fuzz)"); done
  [ ${#targets[@]} -gt 0 ] || { echo "fuzz.sh: no fuzz targets built in $build" >&2; exit 1; }
fi
mkdir -p "$build/findings"

scratch=$(mktemp -d /tmp/velmora-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
status=0
for t in "${targets[@]}"; do
  if [ "$mode" = --runs ]; then
    # New inputs go to a throwaway folder: the committed seeds are only read.
    corpus=$scratch/$t
    limit=(-runs="$amount" -seed=1)
  else
    corpus=$build/corpus/$t
    limit=(-max_total_time="$amount")
  fi
  mkdir -p "$corpus"
  options=("${limit[@]}" -print_final_stats=1 -artifact_prefix="$build/findings/$t-")
  [ -f "$src/$t.dict" ] && options+=(-dict="$src/$t.dict")
  start=$(date +%s.%N)
  "$build/${t}_fuzz" "${options[@]}" "$corpus" "$src/corpus/$t" >"$scratch/$t.log" 2>&1
  rc=$?
  end=$(date +%s.%N)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t.log")
  awk -v t="$t" -v n="${runs:-?}" -v a="$start" -v b="$end" \
    'BEGIN { printf "%-9s %12s executions in %6.1f s\n", t, n, b - a }'
  if [ $rc -ne 0 ]; then
    status=1
    # The property or the sanitizer's first lines, and where the input was kept.
    grep -E -A3 '^property broken|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error' \
      "$scratch/$t.log" | head -20
    grep -E '^artifact_prefix|Test unit written to' "$scratch/$t.log"
  fi
done
exit $status
