#!/usr/bin/env bash
# Installs what LIRN needs to build and run, builds the stand-alone application alone, then
# starts it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LIRN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" LIRN_Standalone

app="$build/plugin/LIRN_artefacts/Release/Standalone/LIRN"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "lirn: built, but there is no display to open the window on (DISPLAY is not set); run this from a desktop session, or run the tests headless with scripts/test.sh" >&2
    exit 1
fi
exec "$app" "$@"
