#!/usr/bin/env bash
# Installs on Debian 12 the packages that the named groups need, skipping
# whatever is already there; with no group, all of them. Safe to run again:
# apt is asked (update, then install) only when something is missing.
# Usage: scripts/setup.sh [GROUP...]
#   build      compile both programs: compiler, CMake, Ninja, Qt 6, Python
#              (the build generates the tables), rsvg-convert (the icons),
#              zlib, minizip, expat and libxlsxwriter (workbooks)
#   library    the libraries alone, and programs built on them
#              (scripts/consumer.sh): compiler, CMake, Ninja, Python,
#              pkg-config
#   run        open the window: the Song face it is drawn in
#   test       the tests and benchmarks: GoogleTest, Google Benchmark, GNU time,
#              openpyxl (workbooks read back)
#   lint       clang-format, clang-tidy, git (scripts/lint.sh)
#   fuzz       clang with libFuzzer (scripts/fuzz.sh)
#   package    the Debian package's checks: dpkg-shlibdeps, file,
#              desktop-file-validate, appstreamcli, lintian (scripts/package.sh)
#   hardening  readelf (scripts/hardening.sh)
#   tools      screenshots and the benchmark scripts: Xvfb, xdotool,
#              ImageMagick, hyperfine, openpyxl and pandas (workbooks)
#   web        the web page (scripts/web.sh): Emscripten, esbuild, Chromium, the
#              Song face and a sans-serif Chinese face (WenQuanYi Micro Hei,
#              as a phone has one), and what builds varnolix-lookup to compare with
#              (the libraries the page's own build needs are built from
#              Debian's sources by scripts/deps.sh)
# Each script asks for what it uses: scripts/run.sh for build and run,
# scripts/test.sh for build, run and test, and so on. scripts/windows.sh
# installs its own (mingw-w64, Wine, NSIS …).
set -euo pipefail

declare -A groups=(
    [build]="build-essential cmake ninja-build pkg-config python3 qt6-base-dev qt6-base-dev-tools libgl-dev librsvg2-bin zlib1g-dev libminizip-dev libexpat1-dev libxlsxwriter-dev"
    [library]="build-essential cmake ninja-build python3 pkg-config"
    [run]="fonts-arphic-uming"
    [test]="libgtest-dev libbenchmark-dev time python3-openpyxl"
    [lint]="clang-tidy clang-format git"
    [fuzz]="clang libclang-rt-14-dev"
    [package]="dpkg-dev file desktop-file-utils appstream lintian"
    [hardening]="binutils"
    [tools]="xvfb xauth xdotool imagemagick hyperfine time python3-openpyxl python3-pandas"
    [python]="python3-dev pybind11-dev python3-venv python3-pip python3-setuptools python3-wheel python3-pytest python3-numpy python3-pandas python3-openpyxl python3-dask python3-distributed"
    [web]="build-essential cmake ninja-build python3 librsvg2-bin emscripten esbuild chromium fonts-arphic-uming fonts-wqy-microhei pkg-config zlib1g-dev libminizip-dev libexpat1-dev libxlsxwriter-dev"
)
order=(build library run test lint fuzz package hardening tools python web)

wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=("${order[@]}")
packages=()
for group in "${wanted[@]}"; do
    if [ -z "${groups[$group]+set}" ]; then
        echo "scripts/setup.sh: no group '$group'; the groups are: ${order[*]}" >&2
        exit 2
    fi
    read -r -a listed <<<"${groups[$group]}"
    packages+=("${listed[@]}")
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' &&
        [[ " ${missing[*]} " != *" $package "* ]]; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "varnolix: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
