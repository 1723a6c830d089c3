#!/usr/bin/env bash
# A new user makes a directory, copies a file into it, renames the copy,
# deletes it and removes the directory again, checking the disk at each step.
set -euo pipefail

PANE=files
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree"
printf 'a note\n' >"$WORK/tree/NOTE.TXT"

start_shell "$WORK/tree"
tm send-keys -t files "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "NOTE.TXT"

# F5: make the directory NEWDIR.
tm send-keys -t files F5
wait_for "MAKE DIR ?"
tm send-keys -t files Enter
wait_for "* * New name * *"
tm send-keys -t files -l "NEWDIR"
tm send-keys -t files Enter
wait_disk -d "$WORK/tree/NEWDIR"
wait_gone "* * New name * *"
wait_for "Files:  4"

# The entries are now _____ROOT, _____DOWN, NEWDIR, NOTE.TXT; the bar is on row 2.
tm send-keys -t files Down Down
wait_for "No:4 "

# F7: copy NOTE.TXT into NEWDIR.
tm send-keys -t files F7
wait_for "COPY [NOTE.TXT] ?"
tm send-keys -t files Enter
wait_for "* * WHERE * *"
tm send-keys -t files -l "NEWDIR"
tm send-keys -t files Enter
wait_for "1 file(s) copied"
wait_disk -f "$WORK/tree/NEWDIR/NOTE.TXT"
cmp -s "$WORK/tree/NOTE.TXT" "$WORK/tree/NEWDIR/NOTE.TXT" || fail "the copy differs from its source"
wait_gone "1 file(s) copied"
wait_for "Files:  4"

# Into NEWDIR; rename the copy with F3.
tm send-keys -t files Up
wait_for "No:3 "
tm send-keys -t files Enter
wait_for "Files:  3"
tm send-keys -t files Down
wait_for "No:3 "
tm send-keys -t files F3
wait_for "RENAME [NOTE.TXT] ?"
tm send-keys -t files Enter
wait_for "* * New name * *"
tm send-keys -t files -l "MOVED.TXT"
tm send-keys -t files Enter
wait_disk -f "$WORK/tree/NEWDIR/MOVED.TXT"
test ! -e "$WORK/tree/NEWDIR/NOTE.TXT" || fail "the old name stayed"
wait_for "MOVED.TXT"

# F4: delete it.
tm send-keys -t files F4
wait_for "DELETE [MOVED.TXT] ?"
tm send-keys -t files Enter
wait_disk ! -e "$WORK/tree/NEWDIR/MOVED.TXT"
wait_gone "MOVED.TXT"
wait_for "Files:  2"

# Back up with _____DOWN, then F6 on NEWDIR removes it.
tm send-keys -t files Up
wait_for "No:2 "
tm send-keys -t files Enter
wait_for "NOTE.TXT"
wait_for "Files:  4"
tm send-keys -t files Down
wait_for "No:3 "
tm send-keys -t files F6
wait_for "DELETE [NEWDIR] ?"
tm send-keys -t files Enter
wait_disk ! -e "$WORK/tree/NEWDIR"
wait_for "Files:  3"
test "$(cat "$WORK/tree/NOTE.TXT")" = "a note" || fail "the source changed"

tm send-keys -t files Escape
wait_for "AFTER-MARK status 0"
