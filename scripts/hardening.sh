#!/usr/bin/env bash
# Reads the built programs and fails when a protection is missing: a
# position-independent executable, full RELRO (read-only relocations and
# immediate binding), a non-executable stack and the stack protector. Source
# fortification leaves no mark in a binary whose buffer sizes are all unknown
# when compiled, so it is checked in the compile commands of the same build.
# Usage: scripts/hardening.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh hardening || exit
build=${1:-build}
passed=0 failed=0
check() {  # check WHAT BINARY COMMAND...
    local what=$1 binary=$2
    shift 2
    if "$@" >/dev/null 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "MISSING: $what in $binary"
    fi
}
for binary in "$build/app/varnolix" "$build/cli/varnolix-lookup"; do
    if [ ! -f "$binary" ]; then
        failed=$((failed + 1)); echo "MISSING: $binary"; continue
    fi
    # Each path is an argument of the little script, never part of its text.
    check "position-independent executable" "$binary" bash -c \
        'readelf -hW "$1" | grep -q "Type:.*DYN" && readelf -dW "$1" | grep -q "FLAGS_1.*PIE"' _ "$binary"
    check "RELRO" "$binary" bash -c 'readelf -lW "$1" | grep -q GNU_RELRO' _ "$binary"
    check "immediate binding" "$binary" bash -c 'readelf -dW "$1" | grep -qE "BIND_NOW|FLAGS_1.*NOW"' _ "$binary"
    check "non-executable stack" "$binary" bash -c 'readelf -lW "$1" | grep GNU_STACK | grep -qv RWE' _ "$binary"
    check "stack protector" "$binary" bash -c 'readelf --dyn-syms -W "$1" | grep -q __stack_chk_fail' _ "$binary"
done
# GoogleTest, where the build compiles it from its sources (VARNOLIX_GTEST_SOURCE),
# is not the project's code and is built with its own flags.
gtest_source=$(sed -n 's/^VARNOLIX_GTEST_SOURCE:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)
check "_FORTIFY_SOURCE=2 for every source" "$build/compile_commands.json" bash -c '
    commands=$(grep "\"command\"" "$1" | if [ -n "$2" ]; then grep -v -F -e " -c $2/"; else cat; fi)
    total=$(grep -c . <<<"$commands")
    fortified=$(grep -c -e -D_FORTIFY_SOURCE=2 <<<"$commands")
    [ "$total" -gt 0 ] && [ "$total" -eq "$fortified" ]' _ "$build/compile_commands.json" "$gtest_source"
echo "hardening: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
