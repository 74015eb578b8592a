#!/usr/bin/env bash
# Installs every Debian package LIRN needs (skipping those present), then configures and builds.
# Usage: scripts/setup.sh [cmake targets...]   (no targets: build everything)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LIRN_BUILD_DIR:-$root/build}"

mapfile -t wanted < <(grep -v '^\s*#' "$root/scripts/deps.txt" | sed '/^\s*$/d')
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
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
jobs="$(nproc 2>/dev/null || echo 2)"
if (($#)); then
    cmake --build "$build" --parallel "$jobs" --target "$@"
else
    cmake --build "$build" --parallel "$jobs"
fi
