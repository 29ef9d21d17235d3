#!/usr/bin/env bash
# The Python module's figures (bench/python_bench.py and bench/python_dask.py)
# with Debian's /usr/bin/python3, from the module scripts/python.sh builds in
# BUILD_DIR (default build/): a million plate numbers through lookup_many and
# annotate beside pure Python and pandas doing the same join, each case's
# peak memory; then ten million on a Dask LocalCluster of one and of two
# worker processes.
# Usage: bench/python.sh [BUILD_DIR [ROWS [DASK_ROWS]]]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build test python
build=${1:-build}
rows=${2:-1000000}
dask_rows=${3:-10000000}
cmake -S . -B "$build" -G Ninja -DVARNOLIX_BUILD_PYTHON=ON -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build" --target varnolix_python_package varnolix-lookup >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/cli/varnolix-lookup" --list >"$work/table.txt"
/usr/bin/python3 bench/make_plates.py "$rows" "$work/table.txt" regular >"$work/plates.txt"
export PYTHONPATH=$PWD/$build/python PYTHONDONTWRITEBYTECODE=1
/usr/bin/python3 bench/python_bench.py "$work/plates.txt"
/usr/bin/python3 bench/python_dask.py "$dask_rows"
