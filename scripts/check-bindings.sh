#!/usr/bin/env bash
# Compiles every native/ source syntax-only against real godot-cpp headers, with gcc and with clang, in the
# library's language, once with the bindings' debug features (their default build) and once without (release
# exports), so that a form the bindings refuse fails here although the stand-in accepts it.
# Usage: scripts/check-bindings.sh [DIR [GENERATED]]
#   DIR: a godot-cpp tree with include/ and gdextension/ (default ../shared/godot-cpp-current, from the
#   repository root). GENERATED: the folder the bindings' generator wrote, holding include/ (default DIR/gen;
#   a checkout built with CMake has it in its build folder, e.g. BUILD/gen).
# Exits non-zero when any source fails to compile, after printing the first errors of each failing source.
# CHECK_BINDINGS_JOBS sets how many compilers run at once (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/../shared/godot-cpp-current}"
gen="${2:-$dir/gen}"
for need in "$dir/include/godot_cpp" "$dir/gdextension" "$gen/include/godot_cpp"; do
    if [[ ! -d $need ]]; then
        echo "check-bindings: no $need (is $dir a godot-cpp tree with generated bindings?)" >&2
        exit 2
    fi
done
dir="$(cd "$dir" && pwd)"
gen="$(cd "$gen" && pwd)"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cd "$root"
mapfile -t sources < <(find native -name '*.cpp' | sort)

# One job per compiler, build and source; each leaves its compiler output in out/COMPILER/BUILD/SOURCE.log
# and, when it fails, an empty SOURCE.failed beside it.
compile() {
    local cxx=$1 build=$2 src=$3 log="$out/$1/$2/$3"
    local defines=(-DTHREADS_ENABLED)
    [[ $build == debug ]] && defines+=(-DDEBUG_ENABLED)
    mkdir -p "$(dirname "$log")"
    "$cxx" -std=c++17 -fno-rtti -fno-exceptions -fsyntax-only "${defines[@]}" \
        -I"$dir/include" -I"$gen/include" -I"$dir/gdextension" -Inative "$src" >"$log.log" 2>&1 ||
        : >"$log.failed"
}
export -f compile
export out dir gen

for cxx in g++ clang++; do
    for build in debug release; do
        for src in "${sources[@]}"; do printf '%s\0%s\0%s\0' "$cxx" "$build" "$src"; done
    done
done | xargs -0 -n 3 -P "${CHECK_BINDINGS_JOBS:-$(nproc)}" bash -c 'compile "$@"' compile

declare -A names=([g++]=gcc [clang++]=clang)
status=0
for cxx in g++ clang++; do
    report=()
    for src in "${sources[@]}"; do
        builds=()
        for build in debug release; do
            [[ -e $out/$cxx/$build/$src.failed ]] && builds+=("$build")
        done
        ((${#builds[@]})) || continue
        which=$(printf '%s, ' "${builds[@]}")
        # The first failing build's errors stand for the others: they usually repeat them.
        log="$out/$cxx/${builds[0]}/$src.log"
        errors=$({ grep -m 5 ' error: ' "$log" || head -n 5 "$log"; } | sed 's/^/    /')
        report+=("  $src (${which%, }):" "$errors")
    done
    failed=$((${#report[@]} / 2))
    echo "${names[$cxx]}: $((${#sources[@]} - failed)) of ${#sources[@]} sources compile"
    ((failed == 0)) || { printf '%s\n' "${report[@]}"; status=1; }
done
exit $status
