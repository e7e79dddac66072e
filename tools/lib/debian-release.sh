# shellcheck shell=bash
# Sourced by the scripts whose work depends on the Debian release they run on.
#
#   debian_release        prints the release's major number (12, 13), or "unknown" (unstable
#                         and testing carry none)
#   windows_builds_here   true on Debian 12, where the Windows program is built: its Qt is
#                         cross-built from the Debian source package of the host's own Qt, and
#                         only Debian 12's (Qt 6.4) is built and tested under Wine. Debian 13's
#                         Qt 6.8 replaced the Windows style plugin the program ships
#                         (qwindowsvistastyle became qmodernwindowsstyle in Qt 6.7), so its
#                         cross-build needs a recipe and tests of its own (docs/windows.md).

debian_release() {
    (
        # shellcheck source=/dev/null
        . /etc/os-release 2>/dev/null || true
        echo "${VERSION_ID:-unknown}"
    )
}

windows_builds_here() {
    [[ $(debian_release) == 12 ]]
}
