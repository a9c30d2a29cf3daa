#!/bin/sh
# scratch_test.sh TARGET INPUT...: a fuzz target works in the scratch folder
# it is given and makes none of its own in /dev/shm or /tmp, so nothing stays
# there however it ends. Run in a mount namespace of its own with fresh
# tmpfs on both, where they can be counted; skipped (77) without root.
#
# The target and its inputs are opened before the fresh tmpfs cover /tmp and
# /dev/shm and are reached through those descriptors (/proc/self/fd/N), so a
# tree that lies in /tmp or /dev/shm is tested as well as any other.
set -eu
[ $# -ge 1 ] || { echo "usage: scratch_test.sh TARGET INPUT..."; exit 2; }
[ -f "$1" ] && [ -x "$1" ] || { echo "$1: the fuzz target is not an executable file"; exit 1; }
[ $# -le 7 ] || { echo "scratch_test.sh: at most six inputs (one descriptor each)"; exit 2; }
for input in "$@"; do
    [ -r "$input" ] || { echo "$input: cannot be read"; exit 1; }
done
if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
    echo "needs root and unshare to count /dev/shm on its own"; exit 77
fi
exec unshare -m sh -c '
    set -eu
    exec 3<"$1"
    shift
    fd=4
    inputs=""
    for input in "$@"; do
        eval "exec $fd<\"\$input\""
        inputs="$inputs /proc/self/fd/$fd"
        fd=$((fd + 1))
    done
    mount -t tmpfs none /dev/shm
    mount -t tmpfs none /tmp
    given=$(mktemp -d)
    status=0
    output=$(PANELCAST_FUZZ_SCRATCH=$given/scratch /proc/self/fd/3 $inputs 2>&1) || status=$?
    if [ "$status" -ne 0 ]; then
        case $status in
            126|127) echo "the fuzz target could not be started (status $status):" ;;
            *) echo "the fuzz target failed (status $status):" ;;
        esac
        printf "%s\n" "$output" | tail -n 40
        exit 1
    fi
    [ -d "$given/scratch" ] || { echo "the target did not use its scratch folder"; exit 1; }
    rm -rf "$given"
    left=$(find /dev/shm /tmp -mindepth 1)
    [ -z "$left" ] || { echo "left behind: $left"; exit 1; }
    echo "ok: $(printf "%s\n" "$output" | tail -n 1)"
' scratch_test "$@"
