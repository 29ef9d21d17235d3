#!/usr/bin/env bash
# Sets up, builds and opens the Varnolix window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "varnolix: no display to open the window on; run it as: xvfb-run -a bash scripts/run.sh" >&2
    exit 1
fi
exec build/app/varnolix
