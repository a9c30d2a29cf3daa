#!/bin/sh
# scratch_test.sh TARGET INPUT...: a fuzz target works in the scratch folder
# it is given and makes none of its own in /dev/shm or /tmp, so nothing stays
# there however it ends. Run in a mount namespace of its own with fresh
# tmpfs on both, where they can be counted; skipped (77) without root.
set -eu
if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
    echo "needs root and unshare to count /dev/shm on its own"; exit 77
fi
exec unshare -m sh -c '
    set -eu
    mount -t tmpfs none /dev/shm
    mount -t tmpfs none /tmp
    given=$(mktemp -d)
    PANELCAST_FUZZ_SCRATCH=$given/scratch "$@" >/dev/null 2>&1
    [ -d "$given/scratch" ] || { echo "the target did not use its scratch folder"; exit 1; }
    rm -rf "$given"
    left=$(find /dev/shm /tmp -mindepth 1)
    [ -z "$left" ] || { echo "left behind: $left"; exit 1; }
    echo "ok"
' scratch_test "$@"
