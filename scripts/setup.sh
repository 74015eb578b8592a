#!/usr/bin/env bash
# Installs the Debian packages LIRN needs (skipping those present), then configures and builds.
# Usage: scripts/setup.sh [--tests] [cmake targets...]   (no targets: build everything)
#   --tests  also install what only the tests need, and build the tests
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LIRN_BUILD_DIR:-$root/build}"

lists=("$root/scripts/deps.txt")
testing=()
if [[ "${1:-}" == "--tests" ]]; then
    shift
    lists+=("$root/scripts/deps-test.txt")
    testing=(-DBUILD_TESTING=ON)
elif [[ ! -f "$build/CMakeCache.txt" ]]; then
    # Without the test packages the tests cannot be configured; a tree set up for them keeps them.
    testing=(-DBUILD_TESTING=OFF)
fi

mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | sed '/^\s*$/d')
missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if ((${#missing[@]})); then
    echo "lirn: installing ${#missing[@]} Debian package(s): ${missing[*]}"
    if [[ $(id -u) -eq 0 ]]; then
        sudo=()
    elif command -v sudo >/dev/null; then
        echo "lirn: installing packages needs root; asking sudo"
        sudo=(sudo)
    else
        echo "lirn: installing packages needs root: run this script as root (or install sudo)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

export CCACHE_SLOPPINESS=time_macros
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${testing[@]}" >/dev/null
jobs="$(nproc 2>/dev/null || echo 2)"
if (($#)); then
    cmake --build "$build" --parallel "$jobs" --target "$@"
else
    cmake --build "$build" --parallel "$jobs"
fi
