#!/usr/bin/env bash
# The batch mode of varnolix-lookup, plain and --json, on a million generated
# plate numbers of two kinds (the project's mix, and regular plates with
# random serials), beside `cat` of the same file and the same lookups in plain
# Python, in one hyperfine run; then peak memory for one million and ten
# million rows (/usr/bin/time -v).
# Usage: bench/batch.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool=$build/cli/varnolix-lookup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" --list >"$work/table.txt"
python3 bench/make_plates.py 1000000 "$work/table.txt" >"$work/mix.txt"
python3 bench/make_plates.py 1000000 "$work/table.txt" regular >"$work/regular.txt"
sync  # no write-back of the inputs during the timings
commands=()
for input in mix regular; do
    # Exit status 2 is expected: the mix holds invalid rows on purpose.
    commands+=(-n "varnolix-lookup - ($input)" "$tool - <$work/$input.txt >/dev/null"
        -n "varnolix-lookup --json - ($input)" "$tool --json - <$work/$input.txt >/dev/null"
        -n "cat ($input)" "cat $work/$input.txt >/dev/null"
        -n "python ($input)" "python3 bench/plate_lookup.py $work/table.txt <$work/$input.txt >/dev/null")
done
hyperfine --warmup 2 --runs 10 -i --export-json "$work/times.json" "${commands[@]}" >/dev/null
python3 - "$work/times.json" <<'REPORT'
import json, sys
print(f"{'command':40} {'median':>10} {'rows/s':>14}")
for result in json.load(open(sys.argv[1]))["results"]:
    median = result["median"]
    print(f"{result['command']:40} {median * 1000:8.1f} ms {1 / median:10.1f} M/s")
REPORT
for i in $(seq 10); do cat "$work/mix.txt"; done >"$work/mix10.txt"
for rows in mix mix10; do
    /usr/bin/time -v "$tool" - <"$work/$rows.txt" >/dev/null 2>"$work/time.txt" || true
    echo "peak memory, $rows: $(grep 'Maximum resident' "$work/time.txt" | awk '{print $NF}') KiB"
done
