#!/usr/bin/env bash
# An ending signal to kob while the F10 shell runs ends that shell too: no
# child is left reading the user's terminal. A stop from the terminal while
# the shell runs stops kob with it, and fg brings both back.
set -euo pipefail
PANE=sig
source "$(dirname "$0")/lib/session.bash"

# The processes below pid, all the way down.
family() {
  local p
  for p in $(pgrep -P "$1"); do
    echo "$p"
    family "$p"
  done
}
# kob from the pane's shell, its SHELL $1 when given, then F10 into that shell.
start_f10_shell() {
  tm send-keys -t "$PANE" "clear; ${1:+SHELL=$1 }'$KOB'" Enter
  wait_for "MOUSE"
  tm send-keys -t "$PANE" F10
  wait_for "RETURN TO DOS ?"
  tm send-keys -t "$PANE" Enter
  wait_for "Type Exit to Return !"
  kob_pid=$(pgrep -P "$(flag pane_pid)" | head -1)
  wait_until "the F10 shell under kob" test -n "$(pgrep -P "$kob_pid")"
}

start_shell "$WORK" SHELL=/bin/sh
for sig in TERM HUP; do
  start_f10_shell
  children=$(family "$kob_pid")
  kill -"$sig" "$kob_pid"
  wait_until "kob ended by SIG$sig" test ! -e "/proc/$kob_pid"
  for p in $children; do
    ! kill -0 "$p" 2>/dev/null || fail "SIG$sig left process $p: $(ps -o pid,stat,args -p "$p" | tail -1)"
  done
  tm send-keys -t "$PANE" "clear" Enter
  wait_gone "Type Exit"
done

# A stop from the terminal (Ctrl-Z) while a child without job control of its
# own runs (cat as the shell) stops kob with it: the user's shell takes its
# terminal, and fg brings kob and the child back.
state_of() { ps -o stat= -p "$1" | cut -c1; }
stopped() { [ "$(state_of "$1")" = T ]; }
running() { [ "$(state_of "$1")" != T ]; }
start_f10_shell /bin/cat
cat_pid=$(pgrep -P "$kob_pid")
tm send-keys -t "$PANE" C-z
wait_until "kob stopped with its child" stopped "$kob_pid"
wait_for "Stopped"
tm send-keys -t "$PANE" "fg" Enter
wait_until "kob running again" running "$kob_pid"
wait_until "its child running again" running "$cat_pid"
tm send-keys -t "$PANE" "back-in-cat" Enter
echoed() { [ "$(screen | grep -c back-in-cat)" -ge 2 ]; }
wait_until "the child reading the terminal again" echoed
# SIGTSTP to kob itself stops the child with it; fg brings both back.
tm send-keys -t "$PANE" "clear" Enter
kill -TSTP "$kob_pid"
wait_until "kob stopped by SIGTSTP" stopped "$kob_pid"
wait_until "its child stopped with it" stopped "$cat_pid"
wait_for "Stopped"
tm send-keys -t "$PANE" "fg" Enter
wait_until "kob running again after SIGTSTP" running "$kob_pid"
wait_until "its child running again after SIGTSTP" running "$cat_pid"
tm send-keys -t "$PANE" "again-in-cat" Enter
echoed_again() { [ "$(screen | grep -c again-in-cat)" -ge 2 ]; }
wait_until "the child reading the terminal after SIGTSTP" echoed_again
tm send-keys -t "$PANE" C-d
wait_for "MOUSE"
tm send-keys -t "$PANE" Escape
wait_until "kob ended by Esc" test ! -e "/proc/$kob_pid"

# With no job-control shell above kob (the pane's shell runs it as a plain
# command, in the shell's process group), nothing would continue a stopped kob:
# a stopped child goes on at once instead of stopping kob for good.
tm new-session -d -s direct -x 80 -y 25 -c "$WORK" \
  "env -u KOB_RESIDENT -u COMSPEC KOB_SOUND=off SHELL=/bin/cat TERM=xterm-256color '$KOB'; exit 0"
PANE=direct
wait_for "MOUSE"
tm send-keys -t "$PANE" F10
wait_for "RETURN TO DOS ?"
tm send-keys -t "$PANE" Enter
wait_for "Type Exit to Return !"
kob_pid=$(pgrep -P "$(flag pane_pid)")
wait_until "cat under kob" test -n "$(pgrep -P "$kob_pid")"
cat_pid=$(pgrep -P "$kob_pid")
kill -TSTP "$cat_pid"
sleep 0.3
running "$kob_pid" || fail "kob stopped with no shell to continue it"
wait_until "its child going on" running "$cat_pid"
tm send-keys -t "$PANE" "still-in-cat" Enter
echoed_still() { [ "$(screen | grep -c still-in-cat)" -ge 2 ]; }
wait_until "the child reading the terminal after its stop" echoed_still
tm send-keys -t "$PANE" C-d
wait_for "MOUSE"
tm send-keys -t "$PANE" Escape
session_gone() { ! tm has-session -t direct 2>/dev/null; }
wait_until "kob ended by Esc" session_gone
echo "PASS"
