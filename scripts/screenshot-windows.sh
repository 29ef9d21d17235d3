#!/usr/bin/env bash
# Starts the Windows window (build-windows/, see scripts/windows.sh) under
# Wine on a private X server with a fresh prefix, presses the given keys
# (xdotool key names), and saves a picture of the window with its frame.
# Usage: scripts/screenshot-windows.sh OUTPUT.png [KEY...]
#   e.g. scripts/screenshot-windows.sh docs/screenshot-windows.png Tab Tab Tab Tab Tab Tab Tab space
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: scripts/screenshot-windows.sh OUTPUT.png [KEY...]}")
shift
mkdir -p "$(dirname "$out")"
export WINEPREFIX
WINEPREFIX=$(mktemp -d)/wine
trap 'rm -rf "$(dirname "$WINEPREFIX")"' EXIT
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -e
    out=$1; shift
    source scripts/wine-env.sh
    varnolix_wine_prefix
    "$wine" build-windows/app/varnolix.exe &
    app=$!
    trap "/usr/lib/wine/wineserver -k" EXIT
    win=$(timeout 60 xdotool search --sync --onlyvisible --name "^Varnolix1" | head -n 1)
    sleep 0.5
    for key in "$@"; do xdotool key --window "$win" "$key"; sleep 0.2; done
    sleep 0.5
    import -window "$win" "$out"
' bash "$out" "$@"
echo "$out"
