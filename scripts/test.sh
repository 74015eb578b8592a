#!/usr/bin/env bash
# Sets up and builds LIRN, then runs the whole test suite (headless: GUI tests get a virtual display).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LIRN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
xvfb-run -a -s "-screen 0 1280x800x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "$@"
