#!/bin/sh
# Removes what `cmake --install BUILD-DIR` last put in place: the files BUILD-DIR/install_record.txt lists, then
# the folders that leaves empty (as share/icons/hicolor/48x48/apps), but never the prefix's own folders
# that every system has (bin/, share/, share/man/: base-files makes them in /usr/local even when empty).
# Usage: sudo scripts/uninstall.sh build-release
set -eu
build=${1:?"usage: $0 BUILD-DIR (the tree that cmake --install installed from)"}
record=$build/install_record.txt
if [ ! -f "$record" ]; then
    echo "uninstall.sh: $record is missing: nothing was installed from $build, or it was removed already" >&2
    exit 1
fi
program=$(grep '/bin/veskor$' "$record" | head -n 1)
if [ -z "$program" ]; then
    echo "uninstall.sh: $record names no bin/veskor" >&2
    exit 1
fi
prefix=${program%/bin/veskor}
while IFS= read -r file; do
    [ -n "$file" ] || continue
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f -- "$file"
        echo "removed $file"
    fi
    folder=${file%/*}
    while [ "${folder%/*}" != "$prefix" ] && [ "$folder" != "$prefix" ] && [ "$folder" != "$prefix/share/man" ] \
        && rmdir -- "$folder" 2>/dev/null; do
        echo "removed $folder/"
        folder=${folder%/*}
    done
done <"$record"
rm -f -- "$record"
