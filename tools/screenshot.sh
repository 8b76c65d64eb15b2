#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture, from the real program as a user sees it: on Xvfb
# under openbox, a new document given the start of a page through the toolbar keys, the second
# toolbar shown (Alt+5) and the style-block strip open (Alt+S), the document window at the size it
# opens with.
# Usage: tools/screenshot.sh [PROGRAM [PICTURE]]   (default: build-release/app/veskor, docs/screenshot.png)
# Needs xvfb, openbox, xdotool, x11-xkb-utils, x11-utils and imagemagick (./test.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build-release/app/veskor}")
picture=$(realpath -m "${2:-$root/docs/screenshot.png}")
[ -x "$program" ] || { echo "screenshot.sh: $program is not built (./run.sh or cmake --build build-release)" >&2; exit 1; }

if [ -z "${VESKOR_SCREENSHOT_INNER:-}" ]; then
    exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VESKOR_SCREENSHOT_INNER=1 \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$program" "$picture"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Every letter typed is on the keymap, so that xdotool never remaps a key under the program.
setxkbmap -layout us,by
openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done

mkdir -m 700 "$work/runtime"
(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" exec "$program") & pids+=($!)
frame=$(timeout 30 xdotool search --sync --onlyvisible --pid "${pids[1]}" --name '^Veskor$' | head -n 1)
xdotool windowactivate --sync "$frame"
sleep 1

keys() { xdotool key --delay 150 --clearmodifiers "$@"; }
type_text() { xdotool type --delay 40 --clearmodifiers "$1"; }
# <html>, <head>, <title>, its text, </title>, </head>, <body>: each key writes a line.
keys alt+1 alt+2 alt+4
type_text "Мая першая старонка"
keys alt+4 alt+2 alt+3
keys alt+5
sleep 0.5
keys alt+s
sleep 0.5

# The pointer out of the way of the buttons, so that none is drawn hovered.
xdotool mousemove --sync 0 0
sleep 0.5
import -window "$frame" -frame "$picture"
echo "screenshot.sh: wrote $picture ($(identify -format '%wx%h' "$picture"))"
