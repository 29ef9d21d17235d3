#!/usr/bin/env bash
# Cross-builds the lookup library, its tests and varnolix-lookup for Windows
# with mingw-w64 (build-windows/), runs the tests under Wine, and checks that
# varnolix-lookup.exe answers byte for byte as the Linux build (build/) does.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for package in g++-mingw-w64-x86-64-posix wine64 googletest; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ -x build/cli/varnolix-lookup ] || bash scripts/build.sh

export WINEPREFIX=${WINEPREFIX:-$(mktemp -d)/wine} WINEDEBUG=-all
wine=/usr/lib/wine/wine64
cmake --preset windows-cross >/dev/null
cmake --build --preset windows-cross
ctest --preset windows-cross

linux=build/cli/varnolix-lookup
windows=build-windows/cli/varnolix-lookup.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
# same NAME STDIN ARG...: identical standard output, standard error and status.
same() {
    local name=$1 input=$2
    shift 2
    local linux_status=0 windows_status=0
    "$linux" "$@" <"$input" >"$work/linux.out" 2>"$work/linux.err" || linux_status=$?
    "$wine" "$windows" "$@" <"$input" >"$work/windows.out" 2>"$work/windows.err" || windows_status=$?
    if [ "$linux_status" -eq "$windows_status" ] && cmp -s "$work/linux.out" "$work/windows.out" &&
        cmp -s "$work/linux.err" "$work/windows.err"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "DIFFERENT: $name (status $linux_status on Linux, $windows_status on Windows)"
        cmp "$work/linux.out" "$work/windows.out" | head -3
        cmp "$work/linux.err" "$work/windows.err" | head -3
    fi
}
: >"$work/empty"
"$linux" --list >"$work/table.txt"
python3 bench/make_plates.py 1000 "$work/table.txt" >"$work/batch.txt"
printf '\xef\xbb\xbf粤B12345\r\n\xff\xfe\n\n云a\r\n沪A1234领' >"$work/crlf.txt"
same list "$work/empty" --list
same batch "$work/batch.txt" -
same batch-json "$work/batch.txt" --json -
same crlf-bom "$work/crlf.txt" -
same arguments "$work/empty" 粤B·12345 粤BD12345 京Z 粤
same plate "$work/empty" --plate 京 a
same plate-not-found "$work/empty" --plate 京 Ａ
same region "$work/empty" --region 北京市
same version "$work/empty" --version
same no-arguments "$work/empty"
same unknown-option "$work/empty" --bogus
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
