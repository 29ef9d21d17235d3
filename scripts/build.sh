#!/usr/bin/env bash
# Configures and builds the Release tree in build/ (warnings are errors).
# Arguments go to CMake's configure step as they are, e.g.
#   scripts/build.sh -DVARNOLIX_BUILD_TESTS=OFF -DVARNOLIX_BUILD_BENCH=OFF
# CMake keeps them in build/CMakeCache.txt until they are given otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_WERROR=ON "$@" >/dev/null
cmake --build build
