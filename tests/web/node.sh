#!/bin/bash
# Runs one of the browser tests here with puppeteer-core installed from the
# lock file. WEB_BROWSER chooses the browser (browser.mjs).
# Usage: bash tests/web/node.sh <test script> <its arguments...>
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
SCRIPT=${1:?usage: node.sh <test script> <its arguments...>}
shift
bash "$HERE/deps.sh" || exit 1
exec node "$HERE/$SCRIPT" "$@"
