#!/usr/bin/env bash
# The npm package's lookups per second in Node.js beside varnolix-lookup's
# on the same million rows (bench/make_plates.py's mix), side by side in one
# run, with the C API's batch call natively for where the time goes:
# bench/npm.mjs. Needs the package (build-web/npm/package, from
# scripts/npm.sh) and the native tool beside it (build-web-tool), where the
# C API's library is built too.
# Usage: ROUNDS=7 [ROWS=1000000] bench/npm.sh
set -euo pipefail
cd "$(dirname "$0")/.."
package=build-web/npm/package
tool=build-web-tool/cli/varnolix-lookup
for needed in "$package/varnolix.wasm" "$tool"; do
    if [ ! -e "$needed" ]; then
        echo "bench/npm.sh: no $needed: run scripts/npm.sh first" >&2
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build build-web-tool --target varnolix_c >/dev/null
cc -std=c11 -O2 -Wall -Wextra -Werror -Iinclude bench/npm_capi.c -o "$work/npm_capi" \
    -Lbuild-web-tool/capi -lvarnolix -Wl,-rpath,"$PWD/build-web-tool/capi"
"$tool" --list >"$work/table.txt"
python3 bench/make_plates.py "${ROWS:-1000000}" "$work/table.txt" >"$work/mix.txt"
node bench/npm.mjs "$package" "$tool" "$work/mix.txt" "${ROUNDS:-7}" "$work/npm_capi"
