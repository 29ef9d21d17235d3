#!/usr/bin/env bash
# The batch mode of varnolix-lookup on a million generated plate numbers,
# beside the same lookups in plain Python, in one hyperfine run; then peak
# memory for one million and ten million rows (/usr/bin/time -v).
# Usage: bench/batch.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool=$build/cli/varnolix-lookup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" --list >"$work/table.txt"
python3 bench/make_plates.py 1000000 "$work/table.txt" >"$work/rows.txt"
for i in $(seq 10); do cat "$work/rows.txt"; done >"$work/rows10.txt"
echo "rows: $(wc -l <"$work/rows.txt") ($(du -h "$work/rows.txt" | cut -f1))"
# Exit status 2 is expected: the mix holds invalid rows on purpose.
hyperfine --warmup 1 --runs 10 -i --export-json "$work/times.json" \
    -n varnolix-lookup "$tool - <$work/rows.txt >/dev/null" \
    -n python "python3 bench/plate_lookup.py $work/table.txt <$work/rows.txt >/dev/null"
python3 - "$work/times.json" <<'REPORT'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
tool, python = results["varnolix-lookup"], results["python"]
print(f"median varnolix-lookup {tool * 1000:.1f} ms = {1e6 / tool / 1e6:.2f} M rows/s")
print(f"median python          {python * 1000:.1f} ms = {1e6 / python / 1e6:.2f} M rows/s")
print(f"ratio                  {python / tool:.1f}x")
REPORT
for rows in rows rows10; do
    /usr/bin/time -v "$tool" - <"$work/$rows.txt" >/dev/null 2>"$work/time.txt" || true
    echo "peak memory, $rows: $(grep 'Maximum resident' "$work/time.txt" | awk '{print $NF}') KiB"
done
