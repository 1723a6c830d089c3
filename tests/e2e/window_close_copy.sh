#!/usr/bin/env bash
# Closing the window while a COPY runs is a hang-up, as in a terminal: the run
# ends at once, the partial copy goes and the old destination stays whole.
# The copy is made slow by strace, which holds each of its reads back for
# seconds (kob copies only files, whose reads never wait by themselves).
set -euo pipefail
kob=$(realpath "$1")
source "$(dirname "$0")/lib/window_run.bash"
command -v strace >/dev/null || { echo "SKIP: strace not installed"; exit 77; }

mkdir -p "$work/f/DEST"
head -c 300000 /dev/urandom >"$work/f/SLOW.DAT"  # five reads of the copy
echo "the old copy" >"$work/f/DEST/SLOW.DAT"
start_window "$work/f"

x tap $END  # SLOW.DAT, the last entry
F7=73
x tap $F7
wait_for "the question before COPY" has_text "COPY [SLOW.DAT] ?"
x tap $RETURN
wait_for "the question for the destination" has_text "* * WHERE * *"
# The program's own thread only (no -f): each read waits 2 s.
strace -qq -o /dev/null -p "$kob_pid" -e trace=pread64 -e inject=pread64:delay_enter=2000000 &
pids+=($!)
sleep 1  # attached
x tap 40 26 39 28 $RETURN  # d e s t
partial() { compgen -G "$work/f/DEST/.kob-copy-*" >/dev/null; }
wait_for "the copy's partial file" partial

close_window
wait_seconds=5 wait_for "the end of the run within a read after closing the window" run_ended
status=0
{ wait "$kob_pid"; } 2>/dev/null || status=$?
[ "$status" -eq 129 ] || fail "closing the window ended the run with status $status, not as a hang-up"
[ "$(cat "$work/f/DEST/SLOW.DAT")" = "the old copy" ] || fail "the old destination was replaced"
[ "$(ls -A "$work/f/DEST")" = SLOW.DAT ] || fail "the copy left files behind: $(ls -A "$work/f/DEST")"
echo "PASS"
