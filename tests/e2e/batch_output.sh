#!/usr/bin/env bash
# A batch file's screen keeps its programs' output: ECHO before, a host
# program, ECHO after show in that order, and stay until a key.
set -euo pipefail
PANE=bat
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/dir"
printf '#!/bin/sh\necho prog-line-1\necho prog-line-2\n' >"$WORK/dir/prog.exe"
chmod +x "$WORK/dir/prog.exe"
printf 'ECHO before\r\nPROG.EXE\r\nECHO after\r\n' >"$WORK/dir/run.bat"

start_shell "$WORK/dir" KOB_DRIVE_C="$WORK"
tm send-keys -t "$PANE" "'$KOB'" Enter
wait_for "MOUSE"
wait_for "RUN.BAT"
# The list: _____ROOT, _____DOWN, PROG.EXE, RUN.BAT.
tm send-keys -t "$PANE" Home Down Down Down Enter
wait_for "<ENTER> EXECUTE"
tm send-keys -t "$PANE" Enter
wait_for "after"
in_order() {
  screen | grep -E '^(before|prog-line-1|prog-line-2|after)\s*$' | sed 's/\s*$//' | tr '\n' ' '
}
[ "$(in_order)" = "before prog-line-1 prog-line-2 after " ] || fail "the batch's screen: $(screen)"
sleep 0.3  # nothing draws over it while KOB waits for the key
[ "$(in_order)" = "before prog-line-1 prog-line-2 after " ] || fail "the batch's screen changed: $(screen)"
tm send-keys -t "$PANE" Space
wait_for "MOUSE"
tm send-keys -t "$PANE" Escape
wait_for "ready>"
echo "PASS"
