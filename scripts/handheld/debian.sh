# shellcheck shell=sh
# What the handheld scripts share to reach Debian releases other than this
# machine's: the archive this machine already uses, and apt runs with a
# configuration of their own that leave this machine's apt setup untouched.
# Sourced by the scripts beside it.

# The URI of the Debian archive this machine installs its own release from,
# read from its apt sources (deb822 .sources files and one-line lists).
HostArchive() {
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    uri=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        uri=$(awk -v suite="$codename" 'BEGIN { RS = ""; FS = "\n" }
            /(^|\n)Types:[^\n]*(^|[[:space:]])deb([[:space:]]|$)/ && !/(^|\n)Enabled:[[:space:]]*no/ {
                uris = ""; found = 0
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[[:space:]]*/, "", uris) }
                    if ($i ~ /^Suites:/) { n = split($i, s, /[[:space:]]+/); for (j = 2; j <= n; j++) if (s[j] == suite) found = 1 }
                }
                if (found && uris != "") { split(uris, u, /[[:space:]]+/); print u[1]; exit }
            }' "$f")
        [ -n "$uri" ] && break
    done
    if [ -z "$uri" ]; then
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -e "$f" ] || continue
            uri=$(sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]*\)\?//p' "$f" |
                awk -v suite="$codename" '$2 == suite { print $1; exit }')
            [ -n "$uri" ] && break
        done
    fi
    if [ -z "$uri" ]; then
        echo "no apt source for Debian '$codename' on this machine to reach other releases from" >&2
        return 1
    fi
    echo "$uri"
}

DEBIAN_KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg

# Runs apt-get with a private configuration kept in the folder $1 (created):
# its own sources for suite $2 and architecture $3 (binary and, with $4 =
# src, source lists), its own package lists, cache and (empty) status, and
# nothing of this machine's /etc/apt. The remaining words go to apt-get.
PrivateApt() {
    dir=$1 suite=$2 arch=$3 kinds=$4
    shift 4
    if [ ! -e "$dir/apt.conf" ]; then
        archive=$(HostArchive) || return 1
        mkdir -p "$dir/etc/apt.conf.d" "$dir/etc/preferences.d" "$dir/etc/sources.list.d" \
            "$dir/state/lists/partial" "$dir/cache/archives/partial"
        : >"$dir/state/status"
        {
            echo "deb [signed-by=$DEBIAN_KEYRING] $archive $suite main"
            [ "$kinds" = src ] && echo "deb-src [signed-by=$DEBIAN_KEYRING] $archive $suite main"
        } >"$dir/etc/sources.list"
        cat >"$dir/apt.conf.tmp" <<CONF
Dir::Etc "$dir/etc";
Dir::Etc::SourceList "$dir/etc/sources.list";
Dir::Etc::SourceParts "$dir/etc/sources.list.d";
Dir::Etc::Parts "$dir/etc/apt.conf.d";
Dir::Etc::Preferences "$dir/etc/preferences";
Dir::Etc::PreferencesParts "$dir/etc/preferences.d";
Dir::State "$dir/state";
Dir::State::status "$dir/state/status";
Dir::Cache "$dir/cache";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
Acquire::Languages "none";
APT::Sandbox::User "root";
CONF
        mv "$dir/apt.conf.tmp" "$dir/apt.conf"
    fi
    APT_CONFIG=$dir/apt.conf apt-get -q "$@"
}
