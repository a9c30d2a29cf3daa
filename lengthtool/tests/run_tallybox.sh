#!/bin/sh
# Starts the built tallybox on the X display of the test run, types a body,
# presses Enter and checks that the result line is drawn and the program is
# still there; opens and closes the About box through the right-click menu;
# then presses Escape and checks that the program ends by itself with status
# 0, having written no file.
#
#   run_tallybox.sh TALLYBOX [SCREENSHOT.png [BODY]]
#
# With a second argument the window is saved there after the measurement;
# a third is the body to type (one line).
#
# Without a window manager the keyboard goes to the window under the pointer,
# so the pointer is moved onto a window before keys are sent to it.
set -eu
fail() { echo "run_tallybox: $*" >&2; exit 1; }
[ -x "${1:-}" ] || fail "${1:-(none)} is not a program"
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shot=${2:-}
body=${3:-<a>abc</a>}
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY; run under xvfb-run"

# wait_for TENTHS MESSAGE COMMAND...: tries COMMAND every 0.1 s until it
# succeeds, and fails with MESSAGE after TENTHS tries.
wait_for() {
    tries=$1 message=$2
    shift 2
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$message"
        sleep 0.1
    done
}

work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A home and a current directory of its own, to see that nothing is written;
# arguments, which the program does not look at.
mkdir -p "$work/home" "$work/cwd"
(cd "$work/cwd" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    exec "$bin" --help body.xml) &
pid=$!

running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }
main_window() {
    running || fail "the program ended before its window showed"
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Tallybox$' 2>/dev/null |
        head -n 1)
    [ -n "$win" ]
}
wait_for 200 "no Tallybox window within 20 s" main_window
eval "$(xdotool getwindowgeometry --shell "$win")"

# The result line's strip below the text box, left of the OK button, as a
# share of the window (client area 323 x 232 dialog units; no frame without
# a window manager). It holds one colour while it is empty.
crop="$((WIDTH * 100 / 323))x$((HEIGHT * 18 / 232))+$((WIDTH * 5 / 323))+$((HEIGHT * 207 / 232))"
result_shown() { [ "$(import -window "$win" -crop "$crop" +repage -format '%k' info:)" != 1 ]; }

# The OK button has the focus at first: click into the text box.
xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT / 4)) click 1
xdotool type --delay 30 "$body"
sleep 0.5
! result_shown || fail "the result line is not empty before Enter"
xdotool key Return
wait_for 50 "Enter did not show a result" result_shown
running || fail "the program ended on Enter"
[ -z "$shot" ] || import -window "$win" "$shot"

# The About box: a right click above the text box offers it, and Esc ends
# only the About box.
other_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$win"; }
menu_open() { [ -n "$(other_windows)" ]; }
about_open() {
    about=""
    for w in $(other_windows); do
        [ "$(xdotool getwindowname "$w")" = "关于 Tallybox" ] && about=$w
    done
    [ -n "$about" ]
}
about_closed() { ! about_open; }
xdotool mousemove --window "$win" $((WIDTH * 200 / 323)) $((HEIGHT * 8 / 232)) click 3
wait_for 50 "a right click above the text box opened no menu" menu_open
sleep 0.2
xdotool key Down Return
wait_for 50 "the right-click menu did not open the About box" about_open
xdotool mousemove --window "$about" 5 5 key Escape
wait_for 50 "Escape did not close the About box" about_closed
running || fail "the program ended with the About box"

xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT / 4)) key Escape
wait_for 100 "the program is still running 10 s after Escape" ended
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the program exited with status $status"

written=$(find "$work/home" "$work/cwd" -mindepth 1 -print)
[ -z "$written" ] || fail "the program wrote files: $written"
echo "run_tallybox: measured on Enter, opened and closed the About box, ended on Escape with status 0"
