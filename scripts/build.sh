#!/usr/bin/env bash
# Installs the dependencies (when missing) and builds the library, its tests
# and benchmarks into build/ (or $TEMPORA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir=${TEMPORA_BUILD_DIR:-build}
extra=()
if [ "${TEMPORA_SANITIZE:-0}" = 1 ]; then
    extra+=(-DTEMPORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_BUILD_BENCHMARKS=OFF)
else
    extra+=(-DTEMPORA_BUILD_BENCHMARKS=ON)
fi

cmake -S . -B "$build_dir" "${extra[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
