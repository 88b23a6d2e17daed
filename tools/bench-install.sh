#!/usr/bin/env bash
# Installation and removal timings inside Wine (run by bench.sh):  bench-install.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
runs=${VELMORA_BENCH_RUNS:-9}
# Each run waits out fixed pauses (1.79 s installing, about 2 s of the uninstaller's
# interpreter): fewer runs than the other timings.
runs=$(( runs > 5 ? 5 : runs ))
"$here/wine-run" --fresh "$build" "$build/tests/bench.exe" install "$runs"
"$here/wine-run" --fresh "$build" "$build/tests/bench.exe" uninstall "$runs"
