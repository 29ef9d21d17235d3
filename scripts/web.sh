#!/usr/bin/env bash
# Builds the web page with Emscripten (build-web/web/dist/ and the one-file
# build-web/web/varnolix.html) and tests it in headless Chromium against
# varnolix-lookup, built natively beside it (build-web-tool/), Lighthouse's
# mobile audit among them; then the npm package (scripts/npm.sh). The test
# drivers come from npm, at the versions web/package-lock.json pins.
# Screenshots of the page land in build-web/web/shots/.
# Usage: scripts/web.sh [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh web
if ! command -v npm >/dev/null; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
# Emscripten's own JavaScript tools come as Debian's node modules, which a
# Node.js from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs

# zlib, minizip, expat and libxlsxwriter for the workbook library, built from
# Debian's sources (build-deps/web/prefix).
bash scripts/deps.sh web
emcmake cmake --preset web >/dev/null
cmake --build build-web
# The workbook library in WebAssembly: a workbook written and read back in
# Emscripten's file system.
node build-web/tables/workbook/workbook_web_check.js both 1000 /tmp/check.xlsx
# GB18030 as the page reads and writes it, musl's iconv writing none.
node build-web/web/gb18030_web_check.js
if [ "${1:-}" = --build-only ]; then
    exit 0
fi

cmake -S . -B build-web-tool -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_WERROR=ON \
    -DVARNOLIX_BUILD_UI=OFF -DVARNOLIX_BUILD_TESTS=ON -DVARNOLIX_BUILD_BENCH=OFF >/dev/null
cmake --build build-web-tool --target varnolix-lookup

(cd web && npm ci --no-audit --no-fund --loglevel=error)
export VARNOLIX_DIST=$PWD/build-web/web/dist
export VARNOLIX_SINGLE=$PWD/build-web/web/varnolix.html
export VARNOLIX_LOOKUP=$PWD/build-web-tool/cli/varnolix-lookup
export VARNOLIX_SHOTS=$PWD/build-web/web/shots
mkdir -p "$VARNOLIX_SHOTS"
(cd web && npm test)
echo "web: the page's tests passed; screenshots and Lighthouse's report in build-web/web/shots/" >&2
# The npm package of the same engine, installed from its tarball.
bash scripts/npm.sh
