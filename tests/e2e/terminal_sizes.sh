#!/usr/bin/env bash
# The terminal as users have it: other sizes (a notice when too small, the
# screen centred when larger, the mouse mapped through the offset), mouse
# reports only while the mouse is on, the long name in the title, and typed
# text outside ASCII.
set -euo pipefail

PANE=sizes
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree"
printf 'march\n' >"$WORK/tree/Report for March.doc"
printf 'april\n' >"$WORK/tree/Report for April.doc"

start_shell "$WORK/tree"
tm send-keys -t sizes "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "REPORT~1.DOC"

title_has() { flag pane_title | grep -qF -- "$1"; }

# The title carries the selected entry's host path with its long name, and
# follows the bar.
tm send-keys -t sizes End
wait_until "the title never named a long name" title_has "$WORK/tree/Report for"
first=$(flag pane_title)
tm send-keys -t sizes Up
moved() { [ "$(flag pane_title)" != "$first" ] && title_has "$WORK/tree/"; }
wait_until "the title did not follow the bar" moved

# Too small: one centred line says so; large enough again: the whole screen.
tm resize-window -t sizes -x 70 -y 20
wait_for "KOB needs 80 x 24 characters; this terminal has 70 x 20. Esc ends KOB"
hides "REPORT~1.DOC" || fail "the screen shows beside the notice"
tm resize-window -t sizes -x 80 -y 25
wait_gone "KOB needs"
wait_for "REPORT~1.DOC"
right_edge() { row 3 | grep -q "┐$"; }
wait_until "the right edge never came back" right_edge
[ "$(screen | wc -l)" -eq 25 ] || fail "not 25 rows"
row_shows 25 "└─" || fail "the last row is missing"

# Larger: centred on black, every cell outside the screen black.
tm resize-window -t sizes -x 120 -y 40
# The screen's frame corner (its column 2, row 3) at terminal column 22, row 10.
centred() { row 10 | grep -q "^ \{21\}┌" && row 11 | grep -q "^ \{21\}│F1"; }
wait_until "the screen is not centred" centred
outside_black() {
  # What tmux reports of the margin: the cells left of the frame's row carry a
  # black background (cells erased to the end of a row it does not report, so
  # the colours of those are the renderer tests' to check), and the rows above
  # and below the screen show nothing.
  tm capture-pane -p -e -t sizes | sed -n 10p | grep -Eq $'^(\e\\[[0-9;]*m)*\e\\[[0-9;]*40m {20}'
  ! screen | sed -n '1,7p;33,40p' | grep -q '[^ ]'
}
outside_black || fail "the margin is not black"

# The mouse: no reports until the mouse gesture (Ctrl+Space stands in for
# Caps Lock), then on; the pointer's cell is the screen's, not the terminal's.
flag_is mouse_any_flag 0 || fail "mouse reports on before the mouse is"
tm send-keys -t sizes C-Space
wait_until "mouse reports never came on" flag_is mouse_any_flag 1
wait_for "ON "
# Motion to terminal cell (45, 14), 0-based: the screen's cell (25, 7).
tm send-keys -t sizes -l $'\e[<35;46;15M'
wait_until "the mouse cell is not mapped through the offset" row_shows 9 "25 7 "
# A left click on the list's second entry (_____DOWN, screen row 4, 0-based)
# selects it: the title names the parent directory.
tm send-keys -t sizes -l $'\e[<0;51;12M\e[<0;51;12m'
clicked() { flag_is pane_title "$WORK"; }
wait_until "the click did not select the entry under it" clicked
# As Caps Lock, the light goes off with the next press, the mouse with the one after.
tm send-keys -t sizes C-Space C-Space
wait_until "mouse reports never went off" flag_is mouse_any_flag 0

# Typed text outside ASCII: café makes café on the host (CAFÉ in the list);
# € (not in the code page) is refused and types nothing.
tm resize-window -t sizes -x 80 -y 25
tm send-keys -t sizes F5
wait_for "MAKE DIR ?"
tm send-keys -t sizes Enter
wait_for "* * New name * *"
tm send-keys -t sizes -l "caf€é"
tm send-keys -t sizes Enter
wait_disk -d "$WORK/tree/café"
wait_for "CAFÉ"
[ "$(ls "$WORK/tree" | grep -c caf)" -eq 1 ] || fail "another directory was made: $(ls "$WORK/tree")"

# Esc ends the program; the title and the mouse are the terminal's again.
tm send-keys -t sizes Escape
wait_for "AFTER-MARK status 0"
flag_is mouse_any_flag 0 || fail "mouse reports left on"
echo "PASS"
