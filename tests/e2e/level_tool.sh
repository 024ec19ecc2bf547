#!/bin/bash
# End-to-end check of quorvel-level, the level authors' tool, as an author
# runs it from a folder of their own (no window needed):
#   - it answers --help for itself and for each command, and help COMMAND;
#   - bad usage and unreadable files get a message and status 2; a FIFO, a
#     device or a huge file cannot hold it;
#   - a write that fails (a file size limit, a full disk) leaves the old file
#     as it was, leaves no temporary file and names the cause;
#   - links planted at the old temporary names and files of those names are
#     never written through or removed; /dev/stdout and FIFOs are written
#     into, /dev/full says it is full, folders and read-only files are
#     refused, a replaced file keeps its mode; as a user who is not root
#     too, where the test runs as root;
#   - the levels in the game folder pass check;
#   - new, check, map and render work together on a fresh level, and render
#     finds the font and arrows in the game folder beside the program;
#   - share's links, decoded by Node's zlib, give each file byte for byte
#     (CR LF, no final line end, odd spacing); files with errors, too long
#     or unreadable give no link.
# Usage: bash tests/e2e/level_tool.sh <game folder>   (for example build/game)
set -u

GAME=${1:?usage: level_tool.sh <game folder>}
GAME=$(cd "$GAME" && pwd) || exit 1
TOOL=$GAME/quorvel-level

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -x "$TOOL" ] || fail "$TOOL is not built"
WORK=$(mktemp -d /tmp/quorvel-level-e2e-XXXXXX) || fail "cannot make a temporary folder"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || fail "cannot enter $WORK"

# Runs the tool; leaves its output in $OUT, its errors in $ERR, its status in $STATUS.
run() {
    "$TOOL" "$@" >"$WORK/out" 2>"$WORK/err"
    STATUS=$?
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
}

run --help
[ "$STATUS" -eq 0 ] || fail "--help: status $STATUS"
MAIN_HELP=$OUT
for command in check map render new share; do
    echo "$MAIN_HELP" | grep -q "^  $command " || fail "--help does not list $command"
    run "$command" --help
    [ "$STATUS" -eq 0 ] || fail "$command --help: status $STATUS"
    echo "$OUT" | head -1 | grep -q "^usage: quorvel-level $command" || fail "$command --help: $OUT"
    run help "$command"
    [ "$STATUS" -eq 0 ] && echo "$OUT" | head -1 | grep -q "^usage: quorvel-level $command" ||
        fail "help $command: status $STATUS, '$OUT' '$ERR'"
done

run
[ "$STATUS" -eq 2 ] && [ -n "$ERR" ] || fail "no command: status $STATUS, '$ERR'"
run frobnicate
[ "$STATUS" -eq 2 ] && echo "$ERR" | grep -q "no command 'frobnicate'" || fail "unknown command: status $STATUS, '$ERR'"
run new 44 44
[ "$STATUS" -eq 2 ] && echo "$ERR" | grep -q "does not fit" || fail "new 44 44: status $STATUS, '$ERR'"
run check "$WORK/missing.qlv"
[ "$STATUS" -eq 2 ] && echo "$OUT" | grep -q "missing.qlv: cannot be read" || fail "missing file: status $STATUS, '$OUT'"
run new 5 5 -o ""
[ "$STATUS" -eq 2 ] && [ -z "$OUT" ] && echo "$ERR" | grep -q -- "-o needs a file name" ||
    fail "new -o '': status $STATUS, '$OUT' '$ERR'"

# Files that are not regular files are refused at once; a long one is read
# only as far as the game could read it (the memory limit would stop a tool
# that read it all).
mkfifo fifo.qlv
ln -s /dev/zero zero.qlv
for file in fifo.qlv zero.qlv; do
    OUT=$(timeout 20 "$TOOL" check "$file")
    STATUS=$?
    [ "$STATUS" -eq 2 ] && [ "$OUT" = "$file: cannot be read: not a regular file" ] ||
        fail "check $file: status $STATUS, '$OUT'"
done
printf '5\n5\n0\n2\n2\n4\n4\nXXXXX\nX000X\nX0X0X\nX000X\nXXXXX\n' >huge.qlv
truncate -s 4G huge.qlv
OUT=$(ulimit -v 400000; timeout 60 "$TOOL" check huge.qlv)
STATUS=$?
[ "$STATUS" -eq 0 ] && echo "$OUT" | grep -q "^huge.qlv: ok with 2 warnings" ||
    fail "check of a 4 GB file: status $STATUS, '$OUT'"
rm -f huge.qlv

shopt -s nullglob
shipped=("$GAME"/Quorvel/*.qlv)
if [ ${#shipped[@]} -gt 0 ]; then
    run check "${shipped[@]}"
    [ "$STATUS" -eq 0 ] || fail "the game's levels do not pass check:
$OUT"
fi

run new 11 9 --seed 42 -o fresh.qlv
[ "$STATUS" -eq 0 ] && [ -s fresh.qlv ] || fail "new: status $STATUS, '$ERR'"
run check fresh.qlv
[ "$STATUS" -eq 0 ] && echo "$OUT" | grep -q "^fresh.qlv: ok (11 x 9, goal reachable in [0-9]* steps)$" ||
    fail "check of a new level: status $STATUS, '$OUT'"
run map fresh.qlv --bmp map.bmp
[ "$STATUS" -eq 0 ] && [ "$(echo "$OUT" | grep -c '^[X.?G<>^v/\\]*')" -ge 12 ] || fail "map: status $STATUS, '$OUT'"
[ "$(stat -c %s map.bmp)" -gt 54 ] || fail "map --bmp wrote no picture"

# No Quorvel/ here: the font and the arrows come from the game folder.
run render fresh.qlv -o frame.bmp --stats
[ "$STATUS" -eq 0 ] && [ -z "$OUT" ] || fail "render: status $STATUS, '$OUT' '$ERR'"
size=$(od -An -t u4 -j 18 -N 8 frame.bmp | tr -s ' ')  # the BMP header's width and height
[ "$size" = " 320 240" ] || fail "render wrote a picture of$size"
run render fresh.qlv -o /nonexistent-folder/frame.bmp
[ "$STATUS" -eq 2 ] && [ -n "$ERR" ] || fail "render to a folder that does not exist: status $STATUS"

# Writes that fail. Past a file size limit of 1 KiB (each output here is
# larger) the tool must not be killed by the signal the limit raises.
cp fresh.qlv keep.qlv
cp frame.bmp keep.bmp
cp map.bmp keepmap.bmp
for write in "new 43 43 --seed 1 -o keep.qlv" "render fresh.qlv -o keep.bmp" "map fresh.qlv --bmp keepmap.bmp"; do
    target=${write##* }
    before=$(md5sum <"$target")
    # shellcheck disable=SC2086  # the words of $write are the arguments
    ERR=$(ulimit -f 1; "$TOOL" $write 2>&1 >/dev/null)
    STATUS=$?
    [ "$STATUS" -eq 2 ] && echo "$ERR" | grep -qF "$target was not written (writing $target: File too large)" ||
        fail "$write past the file size limit: status $STATUS, '$ERR'"
    [ "$(md5sum <"$target")" = "$before" ] && [ -z "$(find . -name ".$target.new-*")" ] ||
        fail "$write past the file size limit changed $target or left a temporary file"
done

# A disk that fills up: a 64 KiB memory file system of our own (in a user
# namespace, where we may mount one), full but for the old file.
if unshare -rm true 2>/dev/null; then
    mkdir small
    # shellcheck disable=SC2016  # expanded by the inner shell
    ERR=$(unshare -rm sh -c 'mount -t tmpfs -o size=64k none small && cp fresh.qlv small/keep.qlv &&
        { dd if=/dev/zero of=small/filler bs=4k 2>/dev/null; "$1" new 43 43 --seed 1 -o small/keep.qlv; echo "status $?";
          cmp -s fresh.qlv small/keep.qlv && echo "old file kept"; ls -a small | grep -c "^\.keep\.qlv\.new-"; }' \
        sh "$TOOL" 2>&1)
    echo "$ERR" | grep -qF "small/keep.qlv was not written (writing small/keep.qlv: No space left on device)" &&
        echo "$ERR" | grep -qx "status 2" && echo "$ERR" | grep -qx "old file kept" && echo "$ERR" | grep -qx 0 ||
        fail "a write to a full disk: '$ERR'"
    echo "ok: a full disk: No space left on device, the old file kept, no temporary left"
else
    echo "note: no user namespaces here, so the full-disk case is not run"
fi

# Planted links: at the old temporary name (out.qlv.new leading to a victim)
# and a user's own keep.qlv.new are left exactly as they are.
echo precious >victim.txt
ln -s victim.txt out.qlv.new
echo "the author's own" >keep.qlv.new
for round in 1 2 3; do
    run new 9 9 --seed "$round" -o out.qlv
    [ "$STATUS" -eq 0 ] || fail "new -o out.qlv beside a planted link: status $STATUS, '$ERR'"
    run new 9 9 --seed "$round" -o keep.qlv
done
[ "$(cat victim.txt)" = precious ] && [ -L out.qlv.new ] && [ "$(cat keep.qlv.new)" = "the author's own" ] ||
    fail "a planted link or an author's file was written through or removed"
[ -f out.qlv ] && [ ! -L out.qlv ] && [ "$(head -n 1 out.qlv)" = 9 ] || fail "out.qlv is not the level, as a plain file"
[ -z "$(find . -name '.*.new-*')" ] || fail "temporary files were left: $(find . -name '.*.new-*')"
echo "ok: links and files at the old temporary names are never touched"

# Outputs that are not regular files: devices and FIFOs are written into,
# anything else refused; a replaced file keeps its mode.
stdout_link=$(readlink /dev/stdout)
level=$("$TOOL" new 9 9 --seed 1 -o /dev/stdout 2>"$WORK/err" | cat)
[ "$level" = "$("$TOOL" new 9 9 --seed 1)" ] || fail "-o /dev/stdout did not write the level to the pipe: '$(cat "$WORK/err")'"
[ -L /dev/stdout ] && [ "$(readlink /dev/stdout)" = "$stdout_link" ] || fail "-o /dev/stdout replaced /dev/stdout"
# The device itself where we may make one, else a link to it.
mknod full c 1 7 2>/dev/null || ln -s /dev/full full
for device in /dev/full full; do
    run new 9 9 --seed 1 -o "$device"
    [ "$STATUS" -eq 2 ] && [ "$ERR" = "quorvel-level new: $device was not written (writing $device: No space left on device)" ] ||
        fail "-o $device: status $STATUS, '$ERR'"
done
[ -c full ] || fail "the device 'full' was replaced by a file"
mkfifo pipe
(cat pipe >piped.txt) &
reader=$!
run new 9 9 --seed 1 -o pipe
wait "$reader"
[ "$STATUS" -eq 0 ] && [ "$(cat piped.txt)" = "$level" ] && [ -p pipe ] || fail "-o into a FIFO: status $STATUS, '$ERR'"
mkdir folder.qlv
run new 9 9 --seed 1 -o folder.qlv
[ "$STATUS" -eq 2 ] && [ "$ERR" = "quorvel-level new: folder.qlv was not written (writing folder.qlv: Is a directory)" ] ||
    fail "-o a folder: status $STATUS, '$ERR'"
cp fresh.qlv private.qlv
chmod 0600 private.qlv
run new 9 9 --seed 4 -o private.qlv
[ "$STATUS" -eq 0 ] && [ "$(stat -c %a private.qlv)" = 600 ] || fail "a replaced 0600 file has mode $(stat -c %a private.qlv)"
cp fresh.qlv readonly.qlv
chmod 0444 readonly.qlv
run new 9 9 --seed 4 -o readonly.qlv
[ "$STATUS" -eq 2 ] && [ "$ERR" = "quorvel-level new: readonly.qlv was not written (writing readonly.qlv: the file is read-only)" ] &&
    cmp -s fresh.qlv readonly.qlv || fail "-o a read-only file: status $STATUS, '$ERR'"
run new 99999999999 5
[ "$STATUS" -eq 2 ] && [ "$ERR" = "quorvel-level new: 99999999999 x 5 does not fit: a level holds at most 2048 cells (the largest square level is 43 x 43)" ] ||
    fail "new 99999999999 5: status $STATUS, '$ERR'"
echo "ok: /dev/stdout and a FIFO written into, /dev/full full, folders and read-only files refused, modes kept"

# The same as a user who is not root: the device is full, not forbidden; a
# file the user may not write stays as it is, even in a folder they may write.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    AsNobody() {
        setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups -- "$@"
    }
    chmod 0755 "$WORK"
    mkdir users
    cp fresh.qlv users/roots.qlv  # root's, 0644, in a folder nobody may write
    chown nobody users
    ERR=$(AsNobody "$TOOL" new 9 9 --seed 1 -o /dev/full 2>&1 >/dev/null)
    [ "$ERR" = "quorvel-level new: /dev/full was not written (writing /dev/full: No space left on device)" ] ||
        fail "as nobody, -o /dev/full: '$ERR'"
    ERR=$(AsNobody "$TOOL" new 9 9 --seed 1 -o users/roots.qlv 2>&1 >/dev/null)
    [ "$ERR" = "quorvel-level new: users/roots.qlv was not written (writing users/roots.qlv: Permission denied)" ] &&
        cmp -s fresh.qlv users/roots.qlv && [ "$(stat -c %U users/roots.qlv)" = root ] ||
        fail "as nobody, a file of root's was replaced or not refused: '$ERR'"
    ERR=$(AsNobody "$TOOL" new 9 9 --seed 1 -o users/mine.qlv 2>&1 >/dev/null)
    [ -f users/mine.qlv ] && [ "$(stat -c %U users/mine.qlv)" = nobody ] || fail "as nobody, a new file: '$ERR'"
    echo "ok: as nobody: /dev/full is full, root's file in nobody's folder is refused and kept"
else
    echo "note: not root or no setpriv, so the other user's cases are not run"
fi

# share: the link decoded here, by Node's zlib and base64url, not by the tool.
command -v node >/dev/null 2>&1 || fail "share: node is needed to decode the links (it comes with the machine)"
Decode() {
    node -e 'const text = require("fs").readFileSync(0, "utf8").trim();
const match = /^(.*)#level=([A-Za-z0-9_-]+)$/.exec(text);
if (!match) { console.error("not a level link: " + text); process.exit(1); }
process.stdout.write(match[1] + "\n");
require("fs").writeFileSync(process.argv[1], require("zlib").inflateRawSync(Buffer.from(match[2], "base64url")));' "$1"
}
printf '5\r\n5\r\n0\r\n2\r\n2\r\n4\r\n4\r\nXXXXX\r\nX000X\r\nX0X0X\r\nX000X\r\nXXXXX\r\n' >crlf.qlv
printf '5\n5\n0\n2\n2\n4\n4\nXXXXX\nX000X\nX0X0X\nX000X\nXXXXX' >no-final-lf.qlv
printf '5 5   0 2 2\t4 4\n\n XXXXX X000X X0X0X X000X XXXXX \n' >spaced.qlv
for file in fresh.qlv crlf.qlv no-final-lf.qlv spaced.qlv "${shipped[0]:-fresh.qlv}"; do
    run share "$file"
    [ "$STATUS" -eq 0 ] || fail "share $file: status $STATUS, '$OUT' '$ERR'"
    base=$(echo "$OUT" | Decode decoded.qlv) || fail "share $file printed '$OUT'"
    [ -z "$base" ] || fail "share $file without --base printed '$base' before the link"
    cmp -s "$file" decoded.qlv || fail "share $file: the link does not give the file byte for byte"
done
run share crlf.qlv --base https://example.org/quorvel/index.html
base=$(echo "$OUT" | Decode decoded.qlv) && [ "$base" = "https://example.org/quorvel/index.html" ] &&
    cmp -s crlf.qlv decoded.qlv && echo "$ERR" | grep -q "warning: .*CR LF" ||
    fail "share --base: status $STATUS, '$OUT' '$ERR'"
printf '5\n5\n0\n2\n2\n4\n4\nXXXXX\nX0X0X\nXXXXX\nX000X\nXXXXX\n' >walled.qlv
run share walled.qlv
[ "$STATUS" -eq 1 ] && ! echo "$OUT" | grep -q "#level=" && echo "$OUT" | grep -q "^walled.qlv:.*error:" ||
    fail "share of a level whose goal cannot be reached: status $STATUS, '$OUT'"
{ cat fresh.qlv; head -c 70000 /dev/zero | tr '\0' ' '; } >long.qlv
run share long.qlv
[ "$STATUS" -eq 2 ] && [ "$OUT" = "long.qlv: cannot be shared: a link carries at most 65536 bytes, and the file is longer" ] ||
    fail "share of a file over 65536 bytes: status $STATUS, '$OUT'"
run share missing.qlv
[ "$STATUS" -eq 2 ] && echo "$OUT" | grep -q "^missing.qlv: cannot be read" || fail "share of a missing file: status $STATUS"
run share fresh.qlv --base "https://example.org/#top"
[ "$STATUS" -eq 2 ] && [ -z "$OUT" ] && echo "$ERR" | grep -q "without a '#' part" || fail "share --base with '#': status $STATUS"

echo "level tool: ok"
