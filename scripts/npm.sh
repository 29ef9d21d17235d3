#!/usr/bin/env bash
# Builds the npm package (build-web/npm/package, with Emscripten), packs it,
# installs the tarball offline into an empty project, and tests it there
# with node --test (npm/tests/) against varnolix-lookup, built natively
# beside it (build-web-tool/), over the rows the tool's own tests answer
# (print_generated_rows); then checks its TypeScript declarations with tsc. Where web/node_modules holds the page's
# test drivers (scripts/web.sh), the package is also loaded in headless
# Chromium. The tarball is left in build-web/npm/.
# Usage: scripts/npm.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
export NODE_PATH=/usr/share/nodejs

if [ ! -f build-web/build.ninja ]; then
    bash scripts/web.sh --build-only
fi
cmake --build build-web --target varnolix_npm_package

# The tool as scripts/web.sh builds it, and the program that writes the
# rows the tool's own tests answer, which the tests' part of the tree has.
cmake -S . -B build-web-tool -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLIX_WERROR=ON \
    -DVARNOLIX_BUILD_UI=OFF -DVARNOLIX_BUILD_TESTS=ON -DVARNOLIX_BUILD_BENCH=OFF >/dev/null
cmake --build build-web-tool --target varnolix-lookup print_generated_rows

for tool in npm tsc; do
    if ! command -v $tool >/dev/null; then
        package=npm
        [ $tool = tsc ] && package=node-typescript
        sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $package >/dev/null
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f build-web/npm/varnolix-*.tgz
tarball=$(cd build-web/npm/package && npm pack --silent --pack-destination ..)
tarball=$repo/build-web/npm/$tarball

# An empty project, the tarball installed into it without the network: the
# package has nothing else to fetch.
project=$work/project
mkdir -p "$project"
cat >"$project/package.json" <<'JSON'
{ "name": "varnolix-npm-check", "version": "0.0.0", "private": true, "type": "module" }
JSON
(cd "$project" && npm install --offline --no-audit --no-fund --loglevel=error "$tarball")
cp -r npm/tests "$project/tests"

export VARNOLIX_LOOKUP=$repo/build-web-tool/cli/varnolix-lookup
export VARNOLIX_ROWS=$work/rows.txt
build-web-tool/tests/print_generated_rows >"$VARNOLIX_ROWS"
if [ -d web/node_modules/playwright-core ]; then
    export VARNOLIX_PLAYWRIGHT=$repo/web/package.json
fi
(cd "$project" && node --test tests/)

# The declarations as a TypeScript program that imports the package sees
# them, every check on.
(cd "$project" && tsc --noEmit --strict --target es2022 --module node16 --moduleResolution node16 \
    --lib es2022,dom tests/consumer.ts)
echo "npm: the package's tests passed: $tarball" >&2
