#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs one for a given time:
#   bash scripts/fuzz.sh TARGET SECONDS   (TARGET as in fuzz/fuzz_TARGET.cpp)
#   bash scripts/fuzz.sh all SECONDS      (every target in turn)
# Each run starts from the seeds in fuzz/corpus/TARGET/; new inputs go to a
# scratch copy, so the seed folder changes only by hand. A crash leaves its
# input in build-fuzz/findings/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ]; then
    echo "usage: $0 TARGET|all SECONDS" >&2
    exit 2
fi
target=$1
seconds=$2

bash scripts/setup.sh
build_dir=${TEMPORA_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DTEMPORA_FUZZ=ON -DTEMPORA_BUILD_TESTS=OFF \
    -DTEMPORA_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen

run_target() {
    local name=$1
    local binary="$build_dir/fuzz/fuzz_$name"
    local scratch="$build_dir/corpus/$name"
    local findings="$build_dir/findings/$name"
    mkdir -p "$scratch" "$findings"
    local seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
    echo "== fuzz_$name for ${seconds}s"
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$scratch" "${seeds[@]}" 2>&1 | tail -n 20
    return "${PIPESTATUS[0]}"
}

if [ "$target" = all ]; then
    status=0
    for binary in "$build_dir"/fuzz/fuzz_*; do
        [ -f "$binary" ] && [ -x "$binary" ] || continue
        name=$(basename "$binary")
        run_target "${name#fuzz_}" || status=1
    done
    exit "$status"
fi
run_target "$target"
