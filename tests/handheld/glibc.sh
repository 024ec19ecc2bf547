#!/bin/bash
# Every program and library of the ports package needs nothing newer of the
# device's C library than glibc 2.30, the oldest of the firmwares the package
# is for. Prints the newest GLIBC_ version each file asks for; the newest of
# all is port.json's min_glibc.
#
# Usage: tests/handheld/glibc.sh
set -u
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
FLOOR=2.30

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
UnpackPorts "$work" || { echo "FAIL: $PORTS_ZIP cannot be unpacked"; exit 1; }
checked=0
overall=""
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    newest=$(readelf -V --wide "$file" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
    printf '%-8s %s\n' "${newest:-none}" "${file#"$work"/}"
    overall=$(printf '%s\n%s\n' "$overall" "$newest" | sed '/^$/d' | sort -V | tail -n 1)
    if [ -n "$newest" ] && [ "$(printf '%s\n%s\n' "$newest" "$FLOOR" | sort -V | tail -n 1)" != "$FLOOR" ]; then
        Fail "${file#"$work"/} needs GLIBC_$newest, newer than $FLOOR"
    fi
    for runtime in libstdc++.so libgcc_s.so; do
        readelf -d "$file" | grep -q "NEEDED.*\[$runtime" && Fail "${file#"$work"/} needs the device's $runtime"
    done
done < <(find "$work" -type f -print0 | sort -z)
[ "$checked" -ge 4 ] || Fail "only $checked programs and libraries found in the package"
# port.json tells the installer the oldest glibc the port runs on.
listed=$(jq -r .attr.min_glibc "$work/quorvel3d/port.json" 2>&1)
[ "$listed" = "$overall" ] || Fail "port.json's min_glibc is '$listed'; the programs need glibc $overall"
echo "glibc: $checked files checked against glibc $FLOOR, $failures failures"
[ "$failures" -eq 0 ]
