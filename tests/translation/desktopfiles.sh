#!/bin/sh
# The desktop integration as a packager sees it, run by CTest:
#   desktopfiles.sh entry FILE                  desktop-file-validate FILE
#   desktopfiles.sh metainfo FILE               appstreamcli validate FILE
#   desktopfiles.sh install CMAKE BUILD LIST    stage `cmake --install BUILD` under /usr and
#                                               compare its files with LIST, then validate the tree
# Exits 77 (CTest: skipped) when a validator is not installed.
set -eu

need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "SKIP: $1 is not installed (Debian package $2)"
    exit 77
}

case "$1" in
entry)
    need desktop-file-validate desktop-file-utils
    # Hints are suggestions; errors and warnings fail.
    status=0
    report=$(desktop-file-validate "$2") || status=$?
    echo "$report"
    [ "$status" -eq 0 ] && ! echo "$report" | grep -v ': hint: ' | grep -q .
    ;;
metainfo)
    need appstreamcli appstream
    appstreamcli validate --no-net --strict "$2"
    ;;
install)
    need appstreamcli appstream
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    DESTDIR="$stage/root" "$2" --install "$3" --prefix /usr >/dev/null
    (cd "$stage/root" && find . ! -type d | sed 's|^\.||' | LC_ALL=C sort) >"$stage/installed"
    diff -u "$4" "$stage/installed"
    appstreamcli validate-tree --no-net --strict "$stage/root/usr"
    ;;
*)
    echo "unknown check: $1" >&2
    exit 2
    ;;
esac
