#!/usr/bin/env bash
# Sets up what building and running needs, builds the two programs (the tests
# and benchmarks left out) and opens the Varnolix window. Without a display
# it says how to get one before installing or building anything.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MESSAGE'
varnolix: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run this from a desktop session, or on a virtual display:
    apt-get install xvfb xauth      # with sudo unless root
    xvfb-run -a bash scripts/run.sh
MESSAGE
    exit 1
fi
bash scripts/setup.sh build run
# The options are given each time: build/ is shared with scripts/test.sh,
# which turns them on again, and CMake keeps them in its cache.
bash scripts/build.sh -DVARNOLIX_BUILD_TESTS=OFF -DVARNOLIX_BUILD_BENCH=OFF
echo "varnolix: built build/app/varnolix and build/cli/varnolix-lookup; opening the window" >&2
exec build/app/varnolix
