#!/usr/bin/env bash
# Builds the Python module varnolix in BUILD_DIR (default build/, its other
# settings as they are there) and tests it with Debian's /usr/bin/python3
# (tests/python/): every answer against varnolix-lookup's over the generated
# rows of every reading, pandas frames, files and workbooks, hostile values,
# threads at once, and a Dask cluster of two worker processes. Then installs
# it from the tree with pip, reaching no package index, into a virtual
# environment that sees Debian's packages, and tests it there, outside the
# tree.
# Usage: scripts/python.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build test python
build=${1:-build}
python=/usr/bin/python3
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_WERROR=ON -DVARNOLIX_BUILD_TESTS=ON \
    -DVARNOLIX_BUILD_PYTHON=ON -DPython_EXECUTABLE="$python" >/dev/null
cmake --build "$build" --target varnolix_python_package varnolix-lookup print_generated_rows
export VARNOLIX_LOOKUP=$PWD/$build/cli/varnolix-lookup
export VARNOLIX_GENERATED_ROWS=$PWD/$build/tests/print_generated_rows
export PYTHONDONTWRITEBYTECODE=1
PYTHONPATH=$PWD/$build/python "$python" -m pytest -q -p no:cacheprovider tests/python

# pip as the README says, from the module just built (a fresh clone builds
# its own in build-pip/); nothing is fetched.
venv=$(realpath -m "$build/python-venv")
rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
env -u PIP_FIND_LINKS -u PYTHONPATH VARNOLIX_CMAKE_BUILD="$PWD/$build" \
    "$venv/bin/pip" install -q --no-build-isolation --no-index --no-deps .
installed=$(cd / && env -u PYTHONPATH "$venv/bin/python" -c 'import varnolix; print(varnolix.__file__)')
case $installed in
    "$venv"/*) ;;
    *) echo "python: the venv imports varnolix from $installed, not from what pip installed"; exit 1 ;;
esac
env -u PYTHONPATH "$venv/bin/python" -m pytest -q -p no:cacheprovider tests/python/test_package.py \
    tests/python/test_hostile.py
echo "python: built, tested, installed with pip and tested again"
