#!/usr/bin/env bash
# While a DOS program runs in DOSBox's window, KOB's screen says so; DOSBox's
# own PAUSE is the wait for a key after it, so KOB's list comes back without
# one. (A stand-in for DOSBox that runs until told to end.)
set -euo pipefail
PANE=dbw
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/dir"
printf '\xc3' >"$WORK/dir/game.com"
printf '#!/bin/sh\ngrep -q "^PAUSE$" "$2" && touch "%s/paused"\nwhile [ ! -e "%s/go" ]; do sleep 0.05; done\n' \
  "$WORK" "$WORK" >"$WORK/dosbox"
chmod +x "$WORK/dosbox"

start_shell "$WORK/dir" SDL_VIDEODRIVER=dummy KOB_DOSBOX="$WORK/dosbox" KOB_DRIVE_C="$WORK"
tm send-keys -t "$PANE" "'$KOB'" Enter
wait_for "MOUSE"
wait_for "GAME.COM"
# The list: _____ROOT, _____DOWN, GAME.COM.
tm send-keys -t "$PANE" Home Down Down Enter
wait_for "GAME.COM runs in DOSBox's window"
wait_disk -e "$WORK/paused"
touch "$WORK/go"
wait_for "MOUSE"
wait_for "GAME.COM"
tm send-keys -t "$PANE" Escape
wait_for "ready>"
echo "PASS"
