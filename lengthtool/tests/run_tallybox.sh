#!/bin/sh
# Starts the built tallybox on the X display of the test run, types a body,
# presses Enter and checks that the result line is drawn and the program is
# still there; then presses Escape and checks that the program ends by itself
# with status 0, having written no file.
#
#   run_tallybox.sh TALLYBOX [SCREENSHOT.png [BODY]]
#
# With a second argument the window is saved there after the measurement;
# a third is the body to type (one line).
set -eu
fail() { echo "run_tallybox: $*" >&2; exit 1; }
[ -x "${1:-}" ] || fail "${1:-(none)} is not a program"
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shot=${2:-}
body=${3:-<a>abc</a>}
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY; run under xvfb-run"

work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A home and a current directory of its own, to see that nothing is written.
mkdir -p "$work/home" "$work/cwd"
(cd "$work/cwd" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    exec "$bin") &
pid=$!

i=0
win=""
while [ -z "$win" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    i=$((i + 1))
    [ $i -le 200 ] || fail "no Tallybox window within 20 s"
    sleep 0.1
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Tallybox$' 2>/dev/null | head -n 1) || true
done
eval "$(xdotool getwindowgeometry --shell "$win")"

# The result line's strip below the text box, left of the OK button, as a
# share of the window (client area 323 x 232 dialog units, no frame without
# a window manager).
crop="$((WIDTH * 100 / 323))x$((HEIGHT * 18 / 232))+$((WIDTH * 5 / 323))+$((HEIGHT * 207 / 232))"
colours() { import -window "$win" -crop "$crop" +repage -format '%k' info:; }

# The OK button has the focus at first: click into the text box.
xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT / 4)) click 1
xdotool type --delay 30 "$body"
sleep 0.5
[ "$(colours)" = 1 ] || fail "the result line is not empty before Enter"

xdotool key Return
i=0
while [ "$(colours)" = 1 ]; do
    i=$((i + 1))
    [ $i -le 50 ] || fail "Enter did not show a result"
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "the program ended on Enter"
[ -z "$shot" ] || import -window "$win" "$shot"

xdotool key Escape
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 100 ] || fail "the program is still running 10 s after Escape"
    sleep 0.1
done
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the program exited with status $status"

written=$(find "$work/home" "$work/cwd" -mindepth 1 -print)
[ -z "$written" ] || fail "the program wrote files: $written"
echo "run_tallybox: measured on Enter, ended on Escape with status 0"
