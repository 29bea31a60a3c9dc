#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and
# fuzzing need (clang and its runtime for scripts/fuzz.sh).
# A no-op when everything is present; the package index is refreshed only
# when something is missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    clang libclang-rt-dev
    qtbase5-dev qtbase5-dev-tools
    libical-dev
    libbenchmark-dev
    tzdata
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup: missing packages (${missing[*]}); run as root to install them" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
