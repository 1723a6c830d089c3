#!/usr/bin/env bash
# A new user browses: starts the program in a directory with subdirectories and
# more than 20 files, pages through, goes into a subdirectory and back up with
# "_____DOWN", leaves with Esc and finds the terminal as it was.
set -euo pipefail

PANE=browse
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree/ALPHA" "$WORK/tree/BETA"
for i in $(seq -w 1 30); do echo "file $i" >"$WORK/tree/FILE$i.TXT"; done
echo inside >"$WORK/tree/BETA/INNER.TXT"

start_shell "$WORK/tree"
tm send-keys -t browse "stty -g >$WORK/stty.before; echo BEFORE-MARK" Enter
wait_for "BEFORE-MARK"
tm send-keys -t browse "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter

# The first page: the special entries, the subdirectories, 16 files and the
# preview row with the first entry of the next page.
wait_for "MOUSE"
wait_for "_____DOWN"
wait_for "FILE17.TXT"
tm send-keys -t browse Down
wait_for "Files: 34"

# Page through.
tm send-keys -t browse PgDn
wait_for "FILE30.TXT"
wait_for "No:34 "  # onto a last page that is not full: its last entry
if screen | grep -qF "ALPHA"; then echo "FAIL: page 2 still shows the first page" >&2; screen >&2; exit 1; fi
tm send-keys -t browse PgUp
wait_for "ALPHA"
wait_for "No:1 "

# Into BETA (entry 3) and back with "_____DOWN", which is selected on entry.
tm send-keys -t browse Down Down Down
wait_for "No:4 "
tm send-keys -t browse Enter
wait_for "INNER.TXT"
wait_for "Files:  3"
wait_for "No:2 "
tm send-keys -t browse Enter
wait_for "FILE17.TXT"
wait_for "Files: 34"

# Esc ends the program; the shell is back with its screen and terminal modes.
tm send-keys -t browse Escape
wait_for "AFTER-MARK status 0"
screen | grep -qF "BEFORE-MARK" || { echo "FAIL: the shell's screen was not restored" >&2; screen >&2; exit 1; }
if screen | grep -qF "MOUSE"; then echo "FAIL: the program's screen stayed" >&2; screen >&2; exit 1; fi
tm send-keys -t browse "stty -g >$WORK/stty.after; echo STTY-MARK" Enter
wait_for "STTY-MARK"
for _ in $(seq 1 100); do [ -s "$WORK/stty.after" ] && break; sleep 0.05; done
if ! cmp -s "$WORK/stty.before" "$WORK/stty.after"; then
  echo "FAIL: terminal modes differ after the program ended" >&2
  exit 1
fi
echo "PASS"
