#!/bin/bash
# Where the handheld programs look for libraries: every program and library
# of the ports package, as readelf reads it. A program's run path (DT_RPATH
# or DT_RUNPATH) is $ORIGIN/lib alone: the libraries packed beside it. An
# empty entry, or one that is not below $ORIGIN, would search the folder the
# game is started from, or the device's own folders, before them.
#
# Usage: tests/handheld/runpath.sh
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
UnpackPorts "$work" || { echo "FAIL: $PORTS_ZIP cannot be unpacked"; exit 1; }
programs=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    name=${file#"$work"/}
    paths=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\?PATH).*\[\(.*\)\]/\2/p')
    case "$name" in
        */lib/*)
            # A library may have none; what it has must not search the working folder.
            for entry in $(echo "$paths" | tr ':' ' '); do
                case "$entry" in '$ORIGIN'*) ;; *) Fail "$name searches $entry" ;; esac
            done
            case ":$paths:" in *"::"*) [ -n "$paths" ] && Fail "$name has an empty run path entry: [$paths]" ;; esac
            ;;
        *)
            programs=$((programs + 1))
            echo "run path of $name: [$paths]"
            [ "$paths" = '$ORIGIN/lib' ] || Fail "$name has the run path [$paths], not [\$ORIGIN/lib]"
            ;;
    esac
done < <(find "$work" -type f -print0 | sort -z)
[ "$programs" -ge 2 ] || Fail "only $programs programs found in the package"
echo "runpath: $programs programs checked, $failures failures"
[ "$failures" -eq 0 ]
