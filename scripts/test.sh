#!/usr/bin/env bash
# Builds (as scripts/build.sh does) and runs the whole test suite.
# TEMPORA_SANITIZE=1 runs it in a separate build with ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${TEMPORA_SANITIZE:-0}" = 1 ]; then
    export TEMPORA_BUILD_DIR=${TEMPORA_BUILD_DIR:-build-sanitize}
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
fi
build_dir=${TEMPORA_BUILD_DIR:-build}

bash scripts/build.sh
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
