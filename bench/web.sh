#!/usr/bin/env bash
# The web page's figures beside their targets: its size over the wire, its
# start to the first answer beside the same page without scripts, and one
# query through the form. Runs bench/web.mjs in headless Chromium with the
# playwright-core that web/package-lock.json pins (cd web && npm ci).
# The page is build-web/web/dist (scripts/web.sh --build-only), or
# $VARNOLIX_DIST.
# Usage: bench/web.sh [START_RUNS] [QUERY_RUNS]   (defaults 15 and 50)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -d web/node_modules/playwright-core ]; then
    echo "bench/web.sh: no web/node_modules/playwright-core: run 'npm ci' in web/ first" >&2
    exit 1
fi
dist=${VARNOLIX_DIST:-build-web/web/dist}
if [ ! -f "$dist/index.html" ]; then
    echo "bench/web.sh: no page in $dist: build it with scripts/web.sh --build-only" >&2
    exit 1
fi
VARNOLIX_DIST=$(cd "$dist" && pwd) exec node bench/web.mjs "$@"
