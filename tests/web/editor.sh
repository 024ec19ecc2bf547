#!/bin/bash
# The level editor page's end-to-end test (editor_test.mjs) in headless
# Chromium or Firefox ESR (WEB_BROWSER chooses), against the desktop level
# tool, with puppeteer-core installed from the lock file.
# Usage: bash tests/web/editor.sh <desktop game folder> <web build folder> <levels folder>
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
USAGE="usage: editor.sh <desktop game folder> <web build folder> <levels folder>"
GAME=${1:?$USAGE}
WEB=${2:?$USAGE}
LEVELS=${3:?$USAGE}
[ -f "$WEB/editor.html" ] || { echo "FAIL: no level editor in $WEB (make web)" >&2; exit 1; }
[ -x "$GAME/quorvel-level" ] || { echo "FAIL: no quorvel-level in $GAME" >&2; exit 1; }
bash "$HERE/deps.sh" || exit 1
node "$HERE/editor_test.mjs" "$WEB" "$GAME" "$LEVELS" "$HERE/corridor.qlv"
