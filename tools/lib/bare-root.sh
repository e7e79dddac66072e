# shellcheck shell=bash
# Sourced by the scripts that work in a bare Debian root of their own. Needs root.
#
#   make_bare_root SUITE DIR [PACKAGES]  makes DIR a bare Debian root of SUITE (bookworm,
#                                        trixie): debootstrap's minbase with PACKAGES (a comma
#                                        list), from this machine's mirrors, with updates and
#                                        security fixes in its sources. Made in DIR.partial and
#                                        moved into place when whole; 10-20 minutes. The log
#                                        is DIR.log.

make_bare_root() {
    local suite=$1 dir=$2 packages=${3:-}
    if ! command -v debootstrap >/dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null 2>&1 \
            || { echo "make_bare_root: cannot install debootstrap" >&2; return 1; }
    fi
    # The same mirrors as this machine's, in either of the two ways apt names them.
    local mirror security
    mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null \
             | grep -v -- -security | head -n 1 || true)
    [[ -n $mirror ]] || mirror=$(awk '/^deb / && $2 !~ /-security/ {print $2; exit}' \
                                     /etc/apt/sources.list 2>/dev/null || true)
    [[ -n $mirror ]] || mirror=http://deb.debian.org/debian
    security=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null \
               | grep -- -security | head -n 1 || true)
    [[ -n $security ]] || security=http://deb.debian.org/debian-security
    rm -rf --one-file-system "$dir.partial"
    mkdir -p "$(dirname "$dir")"
    debootstrap --variant=minbase ${packages:+--include=$packages} "$suite" "$dir.partial" \
        "$mirror" >"$dir.log" 2>&1 \
        || { echo "make_bare_root: debootstrap failed; see $dir.log" >&2; return 1; }
    # Updates and security fixes too, as an installed system has them.
    rm -f "$dir.partial/etc/apt/sources.list"
    cat >"$dir.partial/etc/apt/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    mv "$dir.partial" "$dir"
}
