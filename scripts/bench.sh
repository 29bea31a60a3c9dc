#!/usr/bin/env bash
# Builds (as scripts/build.sh does) and runs every benchmark; extra arguments
# go to each benchmark (for example --benchmark_filter=Daily).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${TEMPORA_BUILD_DIR:-build}
bash scripts/build.sh
for bench in "$build_dir"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
