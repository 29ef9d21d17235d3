#!/usr/bin/env bash
# Start-up of the Windows window under Wine beside a minimal Win32 window with
# one CJK label, in one run on one private X server with one warm wineserver:
# time from exec until the window is mapped. Runs alternate.
# Usage: bench/startup-windows.sh [RUNS] (after scripts/windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
# A fresh Wine prefix and the times of this run only, removed at its end:
# runs at the same time keep theirs apart.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
set -euo pipefail
runs=$1 results=$2
source scripts/wine-env.sh
varnolix_wine_prefix
/usr/lib/wine/wineserver -p
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null
trap "/usr/lib/wine/wineserver -k" EXIT
# One start: prints milliseconds from exec until the window is mapped.
measure() {
    local binary=$1 title=$2 start end pid
    start=$(date +%s%N)
    "$wine" "$binary" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do sleep 0.002; done
    end=$(date +%s%N)
    xdotool search --onlyvisible --name "$title" windowclose >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
    kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true
    echo $(( (end - start) / 1000000 ))
}
median() { sort -n | awk "{a[NR]=\$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}"; }
: >"$results/varnolix"; : >"$results/minimal"
measure build-windows/bench/minimal_window.exe "^Minimal CJK window" >/dev/null  # warm the caches
measure build-windows/app/varnolix.exe "^Varnolix1" >/dev/null
for ((i = 0; i < runs; i++)); do
    measure build-windows/app/varnolix.exe "^Varnolix1" >>"$results/varnolix"
    measure build-windows/bench/minimal_window.exe "^Minimal CJK window" >>"$results/minimal"
done
vt=$(median <"$results/varnolix"); mt=$(median <"$results/minimal")
printf "%-20s %10s\n" program "median ms" varnolix.exe "$vt" minimal_window.exe "$mt"
awk -v vt="$vt" -v mt="$mt" "BEGIN {printf \"ratio                %10.2f\n\", vt / mt}"
' bash "$runs" "$work"
