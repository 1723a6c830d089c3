#!/usr/bin/env bash
# The commands that act on an entry ask about "_____ROOT" and "_____DOWN" too:
# the Esc a user presses to leave the question only leaves the question, and
# Enter there changes nothing on disk, nor the directory.
set -euo pipefail

PANE=special
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree/SUB/INNER"
printf 'kept\n' >"$WORK/tree/SUB/KEEP.TXT"
printf 'top\n' >"$WORK/tree/TOP.TXT"
disk() { (cd "$WORK/tree" && find . | sort && cat SUB/KEEP.TXT TOP.TXT); }
before=$(disk)

start_shell "$WORK/tree/SUB"
tm send-keys -t special "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "KEEP.TXT"  # a subdirectory opens on "_____DOWN"

# F3, F4, F6 and F7 on each label, left with Esc. (A command's rescan takes
# the bar from row 0, "_____ROOT", to row 1.)
for label in _____DOWN _____ROOT; do
  for key in F3:"RENAME [$label] ?" F4:"DELETE [$label] ?" F6:"DELETE [$label] ?" F7:"COPY [$label] ?"; do
    if [ "$label" = _____ROOT ]; then
      tm send-keys -t special Up
      wait_for "No:1 "
    fi
    tm send-keys -t special "${key%%:*}"
    wait_for "${key#*:}"
    tm send-keys -t special Escape
    wait_gone "${key#*:}"
    wait_for "Files:  4"
    shows "AFTER-MARK" && fail "Esc in the question of ${key%%:*} on $label ended the program"
  done
done

# Confirmed, each does nothing: no file goes, none is renamed or copied, and
# the Enter stays with the dialog instead of changing the directory.
wait_for "No:2 "
tm send-keys -t special F4
wait_for "DELETE [_____DOWN] ?"
tm send-keys -t special Enter
wait_gone "DELETE [_____DOWN] ?"
tm send-keys -t special F6
wait_for "DELETE [_____DOWN] ?"
tm send-keys -t special Enter
wait_gone "DELETE [_____DOWN] ?"
tm send-keys -t special F3
wait_for "RENAME [_____DOWN] ?"
tm send-keys -t special Enter
wait_for "* * New name * *"
tm send-keys -t special -l "GONE.TXT"
tm send-keys -t special Enter
wait_gone "* * New name * *"
tm send-keys -t special F7
wait_for "COPY [_____DOWN] ?"
tm send-keys -t special Enter
wait_for "* * WHERE * *"
tm send-keys -t special -l "INNER"
tm send-keys -t special Enter
wait_gone "* * WHERE * *"
wait_for "KEEP.TXT"
wait_for "Files:  4"
shows "TOP.TXT" && fail "the directory changed"
[ "$(disk)" = "$before" ] || fail "the disk changed: $(disk)"

tm send-keys -t special Escape
wait_for "AFTER-MARK status 0"
[ "$(disk)" = "$before" ] || fail "the disk changed: $(disk)"
echo "PASS"
