#!/usr/bin/env bash
# Runs every benchmark program of a build. Usage: scripts/bench.sh build-dir [benchmark flags...]
set -euo pipefail
build="$1"
shift
status=0
for program in "$build"/bench_*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program" "$@" || status=1
done
exit $status
