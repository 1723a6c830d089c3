#!/usr/bin/env bash
# Keys sent faster than the program reads them, more than the BIOS buffer's 15
# at once: 40 Downs move the bar 40 rows, and a 30-character paste lands whole
# in the name MKDIR asks for (twelve letters, twelve DELs taking them back, and
# the name: only all of it, in order, makes that name).
set -euo pipefail

PANE=ahead
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree"
for i in $(seq -w 1 50); do : >"$WORK/tree/F$i.TXT"; done

start_shell "$WORK/tree"
tm send-keys -t ahead "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "F01.TXT"
wait_for "No:2 "

downs=()
for _ in $(seq 1 40); do downs+=(Down); done
tm send-keys -t ahead "${downs[@]}"
wait_for "No:42 "

tm send-keys -t ahead F5
wait_for "MAKE DIR ?"
tm send-keys -t ahead Enter
wait_for "* * New name * *"
dels=$(printf '\x7f%.0s' $(seq 1 12))
paste="ABCDEFGHIJKL${dels}NEWDIR"
[ ${#paste} -eq 30 ] || fail "the paste is ${#paste} characters"
tm send-keys -t ahead -l "$paste"
tm send-keys -t ahead Enter
wait_disk -d "$WORK/tree/NEWDIR"
wait_gone "* * New name * *"

tm send-keys -t ahead Escape
wait_for "AFTER-MARK status 0"
