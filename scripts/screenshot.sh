#!/usr/bin/env bash
# Starts the built window on a private X server, presses the given keys
# (xdotool key names), and saves a picture of the window.
# Usage: scripts/screenshot.sh OUTPUT.png [KEY...]
#   e.g. scripts/screenshot.sh docs/screenshot.png Tab Tab Tab Tab Tab Tab Tab space
# The environment passes through (QT_SCALE_FACTOR=2 for a high-DPI look).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: scripts/screenshot.sh OUTPUT.png [KEY...]}")
shift
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -e
    out=$1; shift
    build/app/varnolix &
    app=$!
    trap "kill $app 2>/dev/null" EXIT
    win=$(xdotool search --sync --onlyvisible --name "^Varnolix" | head -n 1)
    sleep 0.5
    for key in "$@"; do xdotool key --window "$win" "$key"; sleep 0.1; done
    sleep 0.5
    import -window "$win" "$out"
' bash "$out" "$@"
echo "$out"
