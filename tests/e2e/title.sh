#!/usr/bin/env bash
# The terminal's title: the selected entry's host path from the first screen
# on, before any key; a name with a bidirectional control shown with '?'
# in its place, never reordered.
set -euo pipefail

PANE=title
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree"
printf 'march\n' >"$WORK/tree/Report for March.doc"
# RIGHT-TO-LEFT OVERRIDE: shown as is, the name would read "invoice_exe.txt".
printf 'x\n' >"$WORK/tree/invoice_"$'\u202e'"txt.exe"

start_shell "$WORK/tree"
tm send-keys -t title "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "REPORT~1.DOC"

title_is() { [ "$(flag pane_title)" = "$1" ]; }
# The bar's row (No:2) is _____DOWN, which leads to the parent.
wait_until "the first screen's title is not the selection's path" title_is "$WORK"

tm send-keys -t title Down
wait_for "No:3"
wait_until "the title does not show the override as '?'" title_is "$WORK/tree/invoice_?txt.exe"
flag pane_title | grep -q $'\u202e' && fail "the title holds the override"

tm send-keys -t title Escape
wait_for "AFTER-MARK status 0"
echo "PASS"
