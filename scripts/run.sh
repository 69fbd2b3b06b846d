#!/usr/bin/env bash
# Builds the extension library and the preview host, then runs the host.
# Usage: scripts/run.sh [preview arguments...]   (default: --classes)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target oskel oskel-preview
if [ "$#" -eq 0 ]; then set -- --classes; fi
"$build/oskel-preview" --lib "$build/liboskel.so" "$@"
