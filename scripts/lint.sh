#!/usr/bin/env bash
# Static analysis of the project's own code: clang-format must leave every
# source file as it is, and clang-tidy (.clang-tidy) must find nothing, using
# the compile commands of BUILD_DIR (default build/, made by scripts/build.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "lint: clang-format would change the files above (run clang-format -i on them)"
    status=1
fi
# The fuzz targets are built only by clang with libFuzzer, outside this build;
# the Win32 window's sources only by the Windows build, whose compiler's own
# headers clang cannot read (they are compiled there with warnings as errors).
# GCC's link-time optimisation flags mean nothing to clang and are let be.
mapfile -t units < <(git ls-files '*.cpp' | grep -v -E '^fuzz/|^ui/win32/|_win32\.cpp$|^tests/win32_')
if ! printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
    --extra-arg=-Wno-ignored-optimization-argument 2>/dev/null; then
    echo "lint: clang-tidy found the problems above"
    status=1
fi
[ $status -eq 0 ] && echo "lint: clean"
exit $status
