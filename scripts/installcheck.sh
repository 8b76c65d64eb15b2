#!/usr/bin/env bash
# The Debian package as a user gets it, after ./test.sh made it: installed with apt, /usr/bin/veskor
# started on Xvfb until its window shows, removed with apt, and then no file or folder of the package
# left that was not there before. Then the plain install: cmake --install into a prefix of its own and
# scripts/uninstall.sh, after which only the prefix's own folders are left. Needs root (or sudo);
# refuses when veskor is installed already.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
deb=$(veskor_package_file)
[ -f "$deb" ] || { echo "installcheck: $deb is missing: run ./test.sh first" >&2; exit 1; }
if dpkg-query -W -f='${Status}' veskor 2>/dev/null | grep -q "install ok installed"; then
    echo "installcheck: veskor is installed already; remove it first (sudo apt remove veskor)" >&2
    exit 1
fi
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq "$@"; }

work=$(mktemp -d)
installed=0
# The record of a real install from build-release/, which the plain install below replaces.
record=$VESKOR_ROOT/build-release/install_record.txt
[ -f "$record" ] && cp -p "$record" "$work/record"
cleanup() {
    [ "$installed" -eq 1 ] && apt_get remove veskor >/dev/null
    if [ -f "$work/record" ]; then cp -p "$work/record" "$record"; else rm -f "$record"; fi
    rm -rf "$work"
}
trap cleanup EXIT

# The package's paths, and which of them a system has without it (/usr/bin, the icon theme's folders).
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||' | grep . | LC_ALL=C sort >"$work/paths"
while IFS= read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/paths" >"$work/before"

echo "installcheck: apt-get install $deb"
installed=1
apt_get install "$deb" >/dev/null
dpkg-query -W -f='${Status} ${Version}\n' veskor
[ -x /usr/bin/veskor ] || { echo "installcheck: no /usr/bin/veskor after the install" >&2; exit 1; }

# Its own runtime folder, so that Qt leaves none in /tmp; the X server's platform even where the
# caller's environment names another (test.sh's offscreen).
mkdir -m 700 "$work/runtime"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    /usr/bin/veskor & program=$!
    if ! timeout 60 xdotool search --sync --onlyvisible --pid "$program" --name "^Veskor\$" >/dev/null; then
        echo "installcheck: /usr/bin/veskor showed no window within 60 s" >&2
        kill "$program" 2>/dev/null
        exit 1
    fi
    kill -0 "$program" || exit 1
    echo "installcheck: /usr/bin/veskor shows its window"
    kill "$program"
    wait "$program" 2>/dev/null
    exit 0'

echo "installcheck: apt-get remove veskor"
apt_get remove veskor >/dev/null
installed=0
status=$(dpkg-query -W -f='${Status}' veskor 2>/dev/null || true)
case "$status" in
"" | *not-installed) ;;
*) echo "installcheck: dpkg still has veskor: $status" >&2; exit 1 ;;
esac
while IFS= read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/paths" >"$work/after"
if ! diff -u "$work/before" "$work/after"; then
    echo "installcheck: the removal left the paths above behind" >&2
    exit 1
fi
echo "installcheck: installed, started and removed; nothing of the package is left"

prefix=$work/prefix
cmake --install "$VESKOR_ROOT/build-release" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/veskor" ] || { echo "installcheck: cmake --install put no bin/veskor in $prefix" >&2; exit 1; }
"$VESKOR_ROOT/scripts/uninstall.sh" "$VESKOR_ROOT/build-release" >/dev/null
left=$(cd "$prefix" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
if [ "$left" != "./bin ./share ./share/man " ]; then
    echo "installcheck: after uninstall.sh, $prefix still has: $left" >&2
    exit 1
fi
echo "installcheck: cmake --install and scripts/uninstall.sh leave only bin/, share/ and share/man/"
