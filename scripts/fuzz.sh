#!/usr/bin/env bash
# Builds the call fuzzer with clang and runs it for a bounded time, seeded with the corpus and the kept
# regressions: scripts/fuzz.sh [build-dir] [seconds] [more libFuzzer options...]
# A crash, a hang or a failed validator exits non-zero after printing each saved input and its calls in the
# corpus's text form (once fixed, keep that text as tests/fuzz/regressions/NAME.calls).
set -euo pipefail
shopt -s nullglob
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${2:-110}"
shift $(($# < 2 ? $# : 2))

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSKEL_FUZZ=ON
cmake --build "$build" --target oskel-call-fuzzer oskel-fuzz-seeds

rm -rf "$build/seeds" "$build/artifacts"
mkdir -p "$build/seeds" "$build/corpus" "$build/artifacts"
"$build/oskel-fuzz-seeds" "$build/seeds" "$root"/tests/fuzz/corpus/*.calls "$root"/tests/fuzz/regressions/*.calls
cp "$root"/tests/fuzz/regressions/*.bin "$build/seeds/" 2>/dev/null || true

# Leaks are not looked for, by the sanitizer nor by libFuzzer (which would also run many inputs twice): a
# program can tie references into a cycle (an enemy's dictionary holding the enemy), which the engine's
# reference counting never frees either.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if "$build/oskel-call-fuzzer" -max_total_time="$seconds" -max_len=1024 -timeout=10 -detect_leaks=0 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" "$build/corpus" "$build/seeds" "$@"; then
    exit 0
fi
for input in "$build"/artifacts/*; do
    [ -f "$input" ] || continue
    echo "=== failing input $input (base64):"
    base64 -w0 "$input"
    echo
    echo "=== its calls, up to the one that failed:"
    OSKEL_FUZZ_TRACE=1 "$build/oskel-call-fuzzer" -detect_leaks=0 -runs=1 "$input" 2>&1 | grep -v -e '^INFO:' -e '^\*\*\*' || true
done
exit 1
