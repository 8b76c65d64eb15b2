#!/usr/bin/env bash
# The edit and toolbar shortcuts on a real X server while the Belarusian layout is active:
# Qt must match Ctrl+<key> and Alt+<key> by the key's Latin letter, not by the Cyrillic one it types.
# Usage: layoutshortcuts.sh <veskor>    (exit 77: cannot run here)
set -uo pipefail
veskor=$1
for tool in xvfb-run xdotool setxkbmap xclip; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

if [ -z "${VESKOR_IN_XVFB:-}" ]; then
    VESKOR_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM
# The journals the program writes at its SIGTERM below must not be offered at another test's start.
XDG_STATE_HOME=$(mktemp -d)
export XDG_STATE_HOME
trap 'rm -rf "$XDG_STATE_HOME"' EXIT

fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }
clipboard() { xclip -selection clipboard -o 2>/dev/null; }
# Ctrl plus the key at an X keycode: the keysym it gives depends on the active group.
ctrl_key() { xdotool keydown 37 key "$1" keyup 37; sleep 0.2; }
alt_key() { xdotool keydown 64 key "$1" keyup 64; sleep 0.2; }
key() { xdotool key "$1"; sleep 0.2; }

"$veskor" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Veskor$' | head -1)
[ -n "$window" ] || fail "the frame did not appear"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3

# Belarusian first, so that its group is the active one; US stays in the keymap.
setxkbmap -layout by,us
sleep 0.3
# Keycodes of the US letters: a=38 c=54 d=40 x=53 v=55 q=24; 27 is the R key, which types "к" here.
key 27; key 27
ctrl_key 38; ctrl_key 54
[ "$(clipboard)" = "кк" ] || fail "Ctrl+A, Ctrl+C gave '$(clipboard)', expected 'кк'"

ctrl_key 38; ctrl_key 40      # select all, delete
key 54                        # "с"
ctrl_key 38; ctrl_key 53      # select all, cut: clipboard "с", editor empty
[ "$(clipboard)" = "с" ] || fail "Ctrl+D then Ctrl+X gave '$(clipboard)', expected 'с'"
ctrl_key 55; ctrl_key 55      # paste twice
ctrl_key 38; ctrl_key 54
[ "$(clipboard)" = "сс" ] || fail "Ctrl+V twice gave '$(clipboard)', expected 'сс'"

ctrl_key 24                   # clear
key 27
ctrl_key 38; ctrl_key 54
[ "$(clipboard)" = "к" ] || fail "Ctrl+Q did not clear the text: '$(clipboard)'"

# The toolbar keys by position too: 10 is the 1 key, 14 the 5 key (the second toolbar), 27 the R key.
ctrl_key 24
alt_key 10; alt_key 14; alt_key 27
ctrl_key 38; ctrl_key 54
[ "$(clipboard)" = $'<html>\n<br>' ] || fail "Alt+1, Alt+5, Alt+R gave '$(clipboard)', expected '<html>' and '<br>'"

kill "$pid" 2>/dev/null
echo "PASS: edit and toolbar shortcuts work with the Belarusian layout active"
