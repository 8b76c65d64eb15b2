#!/bin/sh
# Writes CHANGELOG.md in Debian's change log format, for the package's changelog.gz:
#   debianchangelog.sh CHANGELOG.md PACKAGE "NAME <ADDRESS>"
# A "## VERSION (YYYY-MM-DD)" heading starts an entry, "- " an item, an indented line goes on with it.
set -eu
LC_ALL=C awk -v package="$2" -v maintainer="$3" '
function close_entry() {
    if (version == "")
        return
    command = "date -u -R -d " day
    command | getline stamp
    close(command)
    printf "\n -- %s  %s\n", maintainer, stamp
    version = ""
}
/^## / {
    close_entry()
    if (!match($0, /^## [0-9][0-9.]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/)) {
        print "debianchangelog.sh: not a \"## VERSION (YYYY-MM-DD)\" heading: " $0 > "/dev/stderr"
        exit 1
    }
    version = $2
    day = substr($3, 2, 10)
    if (entries++)
        print ""
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    next
}
version == "" || /^$/ { next }
/^- / { print "  * " substr($0, 3); next }
/^  / { sub(/^ +/, ""); print "    " $0; next }
{ print "debianchangelog.sh: neither an item nor its continuation: " $0 > "/dev/stderr"; exit 1 }
END { close_entry() }
' "$1"
