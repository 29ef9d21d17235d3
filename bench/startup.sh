#!/usr/bin/env bash
# Start-up of varnolix beside a minimal Qt window with one CJK label, in one
# run on one private X server: time from process start until the window is
# mapped, and peak resident memory (VmHWM) once it is up. Runs alternate.
# Usage: bench/startup.sh [RUNS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${2:-build}
# The times of this run only: runs at the same time keep theirs apart.
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
set -euo pipefail
runs=$1 build=$2 results=$3
# One start: prints "milliseconds kilobytes".
measure() {
    local binary=$1 title=$2 start end pid hwm
    start=$(date +%s%N)
    "$binary" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do sleep 0.002; done
    end=$(date +%s%N)
    sleep 0.3
    hwm=$(awk "/^VmHWM/ {print \$2}" /proc/$pid/status)
    kill $pid; wait $pid 2>/dev/null || true
    echo $(( (end - start) / 1000000 )) "$hwm"
}
median() { sort -n | awk "{a[NR]=\$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}"; }
: >"$results/varnolix"; : >"$results/minimal"
measure "$build/bench/minimal_window" "^Minimal CJK window" >/dev/null  # warm the caches
for ((i = 0; i < runs; i++)); do
    measure "$build/app/varnolix" "^Varnolix1" >>"$results/varnolix"
    measure "$build/bench/minimal_window" "^Minimal CJK window" >>"$results/minimal"
done
vt=$(cut -d" " -f1 "$results/varnolix" | median); mt=$(cut -d" " -f1 "$results/minimal" | median)
vm=$(cut -d" " -f2 "$results/varnolix" | median); mm=$(cut -d" " -f2 "$results/minimal" | median)
printf "%-16s %12s %14s\n" program "median ms" "median peak KiB"
printf "%-16s %12s %14s\n" varnolix "$vt" "$vm" minimal_window "$mt" "$mm"
awk -v vt="$vt" -v mt="$mt" -v vm="$vm" -v mm="$mm" "BEGIN {printf \"ratio            %12.2f %14.2f\n\", vt / mt, vm / mm}"
' bash "$runs" "$build" "$results"
