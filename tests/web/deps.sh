#!/bin/bash
# Installs puppeteer-core into tests/web/node_modules as the lock file has it,
# again whenever the lock file changes. Used by the browser test and bench.
# With a folder (bench/lighthouse), installs that folder's packages instead.
# Usage: bash tests/web/deps.sh [folder with package-lock.json]
set -u
HERE=$(cd "${1:-$(dirname "$0")}" && pwd) || exit 1
command -v npm >/dev/null 2>&1 || { echo "FAIL: npm is not installed (it comes with Node.js)" >&2; exit 1; }
if ! cmp -s "$HERE/package-lock.json" "$HERE/node_modules/.quorvel-lock"; then
    (cd "$HERE" && npm ci --no-audit --no-fund --loglevel=error) || { echo "FAIL: npm ci failed in $HERE" >&2; exit 1; }
    cp "$HERE/package-lock.json" "$HERE/node_modules/.quorvel-lock"
fi
