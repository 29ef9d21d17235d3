#!/usr/bin/env bash
# Reads the built programs and fails when a protection is missing: a
# position-independent executable, full RELRO (read-only relocations and
# immediate binding), a non-executable stack and the stack protector. Source
# fortification leaves no mark in a binary whose buffer sizes are all unknown
# when compiled, so it is checked in the compile commands of the same build.
# Usage: scripts/hardening.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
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
    check "position-independent executable" "$binary" bash -c "readelf -hW '$binary' | grep -q 'Type:.*DYN' && readelf -dW '$binary' | grep -q 'FLAGS_1.*PIE'"
    check "RELRO" "$binary" bash -c "readelf -lW '$binary' | grep -q GNU_RELRO"
    check "immediate binding" "$binary" bash -c "readelf -dW '$binary' | grep -qE 'BIND_NOW|FLAGS_1.*NOW'"
    check "non-executable stack" "$binary" bash -c "readelf -lW '$binary' | grep GNU_STACK | grep -qv 'RWE'"
    check "stack protector" "$binary" bash -c "readelf --dyn-syms -W '$binary' | grep -q __stack_chk_fail"
done
check "_FORTIFY_SOURCE=2 for every source" "$build/compile_commands.json" bash -c "
    total=\$(grep -c '\"command\"' '$build/compile_commands.json')
    fortified=\$(grep '\"command\"' '$build/compile_commands.json' | grep -c -- '-D_FORTIFY_SOURCE=2')
    [ \"\$total\" -gt 0 ] && [ \"\$total\" -eq \"\$fortified\" ]"
echo "hardening: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
