#!/usr/bin/env bash
# A new user opens a text file with Enter and pages through it; leaves for the
# shell with F10, runs a command there, tries to start a second copy (refused),
# comes back with exit to a freshly read list; runs a program from the list and
# returns with a key; ends with Esc and finds the terminal as it was.
set -euo pipefail

PANE=vs
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/dir"
for i in $(seq -w 1 60); do echo "Line $i"; done >"$WORK/dir/readme.txt"  # 8 bytes a line
printf '#!/bin/sh\necho "Hello from a program in $(pwd -P)"\n' >"$WORK/dir/hello.com"
chmod +x "$WORK/dir/hello.com"
DIR=$(cd "$WORK/dir" && pwd -P)

start_shell "$WORK/dir" SHELL=/bin/sh
tm send-keys -t vs "stty -g >$WORK/stty.before; echo BEFORE-MARK" Enter
wait_for "BEFORE-MARK"
tm send-keys -t vs "PS1='inner> ' KOB_PRINTER='$WORK/printed.prn' '$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "MOUSE"
wait_for "README.TXT"

# The list: _____ROOT, _____DOWN, HELLO.COM, README.TXT.
tm send-keys -t vs Home Down Down Down Enter
wait_row 3 "Line 01"
wait_row 24 "Line 22"
wait_row 25 "Page:1  Bytes:177"
tm send-keys -t vs Space
wait_row 3 "Line 23"
wait_row 25 "Page:2  Bytes:353"
tm send-keys -t vs Space
wait_row 3 "Line 45"
wait_row 18 "Line 60"
wait_row 25 "Page:2  Bytes:353"  # the end of the file: the last page's figures
tm send-keys -t vs Space
wait_for "MOUSE"

# F9 on the same entry prints it while viewing: exactly the file's bytes, one job.
# A page's status shows while its bytes are still printing, and the keys
# typed then are read for Esc only, then dropped; the block cursor shows the
# printing, so the page's key waits until the cursor is hidden again.
printed() { wait_until "the page never finished printing" flag_is cursor_flag 0; }
tm send-keys -t vs F9
wait_for "PRINT README.TXT"
tm send-keys -t vs Enter
wait_row 25 "Page:1  Bytes:177"
printed
tm send-keys -t vs Space
wait_row 25 "Page:2  Bytes:353"
printed
tm send-keys -t vs Space
wait_row 3 "Line 45"
tm send-keys -t vs Space
wait_for "MOUSE"
for _ in $(seq 1 100); do cmp -s "$WORK/printed.prn" "$WORK/dir/readme.txt" && break; sleep 0.05; done
cmp "$WORK/printed.prn" "$WORK/dir/readme.txt" || fail "the printer did not get exactly the file"

# The shell: F10, Enter; a command; a second copy is refused; exit.
tm send-keys -t vs F10
wait_for "RETURN TO DOS ?"
tm send-keys -t vs Enter
wait_row 1 "Type Exit to Return !"
wait_for "inner>"
wait_gone "MOUSE"
tm send-keys -t vs 'echo "sum $((6 * 7))"; touch NEWFILE.TXT' Enter
wait_for "sum 42"
tm send-keys -t vs "'$KOB'; echo \"SECOND status \$?\"" Enter
wait_for "Already load in memory !"
wait_for "A> EXIT <ENTER>"
wait_for "SECOND status 0"
tm send-keys -t vs exit Enter
wait_for "MOUSE"
wait_gone "Type Exit to Return !"
wait_for "NEWFILE.TXT"  # the list was read again
wait_for "Files:  5"

# A program from the list: its output stays until a key, then the list is back.
tm send-keys -t vs Home Down Down Enter
wait_for "Hello from a program in $DIR"
wait_gone "MOUSE"
sleep 0.3  # the program's output must stay while no key comes
screen | grep -qF "Hello from a program" || fail "the program's output went before the key"
tm send-keys -t vs Space
wait_for "MOUSE"
wait_gone "Hello from a program"

# Esc ends the program; the shell is back with its terminal modes.
tm send-keys -t vs Escape
wait_for "AFTER-MARK status 0"
tm send-keys -t vs "stty -g >$WORK/stty.after; echo STTY-MARK" Enter
wait_for "STTY-MARK"
for _ in $(seq 1 100); do [ -s "$WORK/stty.after" ] && break; sleep 0.05; done
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal modes differ after the program ended"
echo "PASS"
