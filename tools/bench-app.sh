#!/usr/bin/env bash
# The installed app's start with the stand-in runtime, measured inside Wine: process
# start to the app window shown and to the runtime environment created, against a
# minimal program that shows a window.  bench-app.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
runs=${VELMORA_BENCH_RUNS:-9}
"$here/wine-run" --fresh "$build" "$build/tests/bench.exe" app "$runs"
