#!/bin/bash
# Levels shared by link (links_test.mjs): the game's page in headless
# Chromium and Firefox, the level editor in Chromium, against the desktop
# level tool, with puppeteer-core installed from the lock file.
# Usage: bash tests/web/links.sh <desktop game folder> <web build folder>
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
USAGE="usage: links.sh <desktop game folder> <web build folder>"
GAME=${1:?$USAGE}
WEB=${2:?$USAGE}
[ -f "$WEB/index.html" ] && [ -f "$WEB/editor.html" ] || { echo "FAIL: no browser build in $WEB (make web)" >&2; exit 1; }
[ -x "$GAME/quorvel-level" ] || { echo "FAIL: no quorvel-level in $GAME" >&2; exit 1; }
bash "$HERE/deps.sh" || exit 1
node "$HERE/links_test.mjs" "$WEB" "$GAME"
