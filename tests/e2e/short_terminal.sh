#!/usr/bin/env bash
# An 80 x 24 terminal (stock xterm; tmux in an 80 x 25 window) shows the
# program: the main screen without its bottom frame line, the viewer without
# the frozen title line above its page, the 50-line mode's rows in use; the
# mouse points at the cells shown. One row fewer, and the notice says what is
# needed and how to leave.
set -euo pipefail

PANE=short
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/dir"
for i in $(seq -w 1 30); do echo "Line $i"; done >"$WORK/dir/readme.txt"

start_shell "$WORK/dir"
tm resize-window -t short -x 80 -y 24
tm send-keys -t short "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "README.TXT"
hides "KOB needs" || fail "the notice shows in 24 rows"
row_shows 1 "Mem:640 K" || fail "the title line is not on the first row"
row_shows 24 "CTRL SWITCH" || fail "the last row is not the screen's row 24"

# The mouse (Ctrl+Space stands in for Caps Lock): motion to terminal cell
# (45, 14), 0-based, is the screen's cell (45, 14).
tm send-keys -t short C-Space
wait_until "mouse reports never came on" flag_is mouse_any_flag 1
tm send-keys -t short -l $'\e[<35;46;15M'
wait_until "the mouse cell is not the cell pointed at" row_shows 2 "45 14 "
tm send-keys -t short C-Space C-Space
wait_until "mouse reports never went off" flag_is mouse_any_flag 0

# The viewer's page status is on its last row: the first row goes instead.
tm send-keys -t short Home Down Down Enter
wait_row 24 "Page:1  Bytes:"
row_shows 1 "No:3" || fail "the viewer's first row is not the screen's row 2"
row_shows 2 "Line 01" || fail "the page does not start on the screen's row 3"
tm send-keys -t short Escape
wait_row 1 "Mem:640 K"

# The 50-line mode draws rows 1 to 25 only: they show from the first row in
# any terminal short of 50 rows (in 27 the 25-line screen stands centred, a
# blank row above it), in 25 rows and in 24.
tm resize-window -t short -x 80 -y 27
wait_row 2 "Mem:640 K"
tm send-keys -t short Tab
wait_row 1 "Mem:640 K"
tm resize-window -t short -x 80 -y 25
wait_row 25 "└─"
row_shows 1 "Mem:640 K" || fail "the 50-line mode's first row is not shown in 25 rows"
tm resize-window -t short -x 80 -y 24
wait_row 24 "CTRL SWITCH"
row_shows 1 "Mem:640 K" || fail "the 50-line mode's first row is not shown in 24 rows"
hides "KOB needs" || fail "the notice shows in the 50-line mode"
tm send-keys -t short Enter
wait_row 24 "Page:1  Bytes:"
row_shows 1 "No:3" || fail "the 50-line mode's viewer keeps its first row"
tm send-keys -t short Escape
wait_row 1 "Mem:640 K"
tm send-keys -t short Tab

# A row fewer would lose text: the notice, which says how to leave.
tm resize-window -t short -x 80 -y 23
wait_for "KOB needs 80 x 24 characters; this terminal has 80 x 23. Esc ends KOB"
tm send-keys -t short Escape
wait_for "AFTER-MARK status 0"
echo "PASS"
