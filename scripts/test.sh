#!/usr/bin/env bash
# Sets up what building and testing needs, builds everything (the tests and
# benchmarks on, whatever scripts/run.sh left in build/) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build run test
bash scripts/build.sh -DVARNOLIX_BUILD_TESTS=ON -DVARNOLIX_BUILD_BENCH=ON
ctest --test-dir build --output-on-failure
