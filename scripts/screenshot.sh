#!/usr/bin/env bash
# Starts the window on a private X server and saves a picture of it.
# Usage: scripts/screenshot.sh [OUTPUT.png] [extra environment, e.g. QT_SCALE_FACTOR=2]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
shift || true
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    set -e
    env "$@" build/app/varnolix &
    app=$!
    xdotool search --sync --onlyvisible --name "^Varnolix" >/dev/null
    sleep 1
    win=$(xdotool search --onlyvisible --name "^Varnolix" | head -n 1)
    import -window "$win" "'"$out"'"
    kill "$app"
' bash "$@"
echo "$out"
