#!/bin/sh
# Removes what `cmake --install BUILD-DIR` put in place: the files its install_manifest.txt lists, then
# the folders that leaves empty (as share/icons/hicolor/48x48/apps), never the prefix's bin/ or share/.
# Usage: sudo scripts/uninstall.sh build-release
set -eu
build=${1:?"usage: $0 BUILD-DIR (the tree that cmake --install installed from)"}
manifest=$build/install_manifest.txt
if [ ! -f "$manifest" ]; then
    echo "uninstall.sh: $manifest is missing: nothing was installed from $build, or it was removed already" >&2
    exit 1
fi
program=$(grep '/bin/veskor$' "$manifest" | head -n 1)
if [ -z "$program" ]; then
    echo "uninstall.sh: $manifest names no bin/veskor" >&2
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
    while [ "$folder" != "$prefix" ] && [ "$folder" != "$prefix/bin" ] && [ "$folder" != "$prefix/share" ] \
        && rmdir -- "$folder" 2>/dev/null; do
        echo "removed $folder/"
        folder=${folder%/*}
    done
done <"$manifest"
# A later `cmake --install` of another user from this tree can write its manifest again.
rm -f -- "$manifest"
