#!/usr/bin/env bash
# Stopped from outside, the program gives the shell its terminal back; after
# fg it takes it again and the whole screen is drawn as it was.
set -euo pipefail
PANE=stop
source "$(dirname "$0")/lib/session.bash"
mkdir "$WORK/SUB" && echo hello >"$WORK/A.TXT"

# The screen but for the clock at the start of row 1, which ticks on while
# the program is stopped.
unclocked() { screen | sed '1s/^.\{24\}//'; }
same_screen() { [ "$(unclocked)" = "$1" ]; }

start_shell "$WORK"
tm send-keys -t "$PANE" "$KOB" Enter
wait_until "the alternate screen" flag_is alternate_on 1
wait_for "A.TXT"
# The mouse on (Ctrl+Space stands in for Caps Lock), so its reporting is taken too.
tm send-keys -t "$PANE" C-Space
wait_until "mouse reporting with the mouse on" flag_is mouse_any_flag 1
# The screen settled: the light and the pointer's cell drawn after the mouse came on.
wait_row 18 " ON "
wait_row 2 "40 12"
before=$(unclocked)

kob_pid=$(pgrep -P "$(flag pane_pid)" | head -1)
kill -TSTP "$kob_pid"
wait_until "the main screen after SIGTSTP" flag_is alternate_on 0
wait_for "Stopped"
flag_is mouse_any_flag 0 || fail "mouse reporting left on while stopped"
flag_is cursor_flag 1 || fail "cursor left hidden while stopped"
tm send-keys -t "$PANE" "stty -a | grep -o -- ' -\?icanon' && echo tty-checked" Enter
wait_for "tty-checked"
shows " icanon" || fail "the shell got a terminal in raw mode"

tm send-keys -t "$PANE" "fg" Enter
wait_until "the alternate screen after fg" flag_is alternate_on 1
wait_until "the whole screen drawn again after fg" same_screen "$before"
flag_is mouse_any_flag 1 || fail "mouse reporting not taken again"
# Keys reach the program again: raw mode, not the shell's line editing.
tm send-keys -t "$PANE" Escape
wait_until "the end after Esc" flag_is alternate_on 0
wait_for "ready>"
echo "PASS"
