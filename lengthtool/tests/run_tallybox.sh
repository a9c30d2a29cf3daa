#!/bin/sh
# Starts the built tallybox on the X display of the test run, types a body
# (the text box has the focus at start), presses Enter and checks that the
# result line is drawn and the program is still there; opens and closes the
# About box through the right-click menu; pastes five megabytes on one line
# from another program and checks that the window goes on answering; then
# presses Escape and checks that the program ends by itself with status 0,
# having written no file.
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
clip=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$clip" ] && kill "$clip" 2>/dev/null || true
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

# Parts of the window by their place in dialog units (client area 323 x 232;
# no frame without a window manager), each of one colour while it is empty:
# the result line's strip below the text box, left of the OK button; the
# strip above the text box; the inside of the text box.
area() { echo "$((WIDTH * $3 / 323))x$((HEIGHT * $4 / 232))+$((WIDTH * $1 / 323))+$((HEIGHT * $2 / 232))"; }
drawn() { [ "$(import -window "$win" -crop "$(area "$@")" +repage -format '%k' info:)" != 1 ]; }
result_shown() { drawn 5 207 100 18; }
notice_shown() { drawn 5 1 300 17; }
body_shown() { drawn 10 22 300 170; }

# The text box has the focus at start: the pointer over the window (which
# gives it the keyboard) and no click.
xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT / 4))
sleep 0.2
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

# Five megabytes on one line, offered by another program: the text box
# shows the start and a notice says so, and the window answers at once (it
# froze for seconds when the text box took it all). The bounds are generous.
yes '<item>abcdefghij</item>' | tr -d '\n' | head -c 5242880 >"$work/long.xml"
xclip -quiet -selection clipboard -i "$work/long.xml" >/dev/null 2>&1 &
clip=$!
sleep 0.5
xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT / 4)) key ctrl+v
wait_for 50 "no notice of a body shown in part within 5 s of pasting" notice_shown
xdotool mousemove --window "$win" $((WIDTH * 231 / 323)) $((HEIGHT * 218 / 232)) click 3
wait_for 50 "the window did not answer a right click within 5 s of pasting" menu_open
xdotool key Escape
menu_closed() { ! menu_open; }
wait_for 50 "Escape did not close the menu" menu_closed
body_shown || fail "the text box shows nothing of the pasted body"
kill "$clip" 2>/dev/null || true
clip=""

xdotool mousemove --window "$win" $((WIDTH / 3)) $((HEIGHT / 4)) key Escape
wait_for 100 "the program is still running 10 s after Escape" ended
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the program exited with status $status"

written=$(find "$work/home" "$work/cwd" -mindepth 1 -print)
[ -z "$written" ] || fail "the program wrote files: $written"
echo "run_tallybox: measured on Enter, opened and closed the About box, answered after a long paste, ended on Escape with status 0"
