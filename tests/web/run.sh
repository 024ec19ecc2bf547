#!/bin/bash
# The browser build's end-to-end test: the desktop game's frames of the
# screens compared (desktop_frames.sh), then the browser test in headless
# Chromium or Firefox ESR (WEB_BROWSER chooses): browser_test.mjs, or the
# test script named (phone_test.mjs, pad_test.mjs), with puppeteer-core
# installed from the lock file.
# Usage: bash tests/web/run.sh <desktop game folder> <web build folder> [test script]
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
GAME=${1:?usage: run.sh <desktop game folder> <web build folder>}
WEB=${2:?usage: run.sh <desktop game folder> <web build folder>}
TEST=${3:-browser_test.mjs}
[ -f "$WEB/index.html" ] || { echo "FAIL: no browser build in $WEB (make web)" >&2; exit 1; }

bash "$HERE/deps.sh" || exit 1

FRAMES=$(mktemp -d /tmp/quorvel-web-frames-XXXXXX) || exit 1
trap 'rm -rf "$FRAMES"' EXIT
bash "$HERE/desktop_frames.sh" "$GAME" "$HERE/corridor.qlv" "$FRAMES" || exit 1
node "$HERE/$TEST" "$WEB" "$FRAMES" "$HERE/corridor.qlv"
