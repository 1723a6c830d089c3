#!/usr/bin/env bash
# The program in a window of its own on a virtual X display, with real key
# and pointer events through XTEST: right Shift memorizes, left Shift goes
# back, Ctrl switches the key set, Alt the colours, Caps Lock the mouse, a
# click selects a row; F10 runs /bin/sh on the PC screen, echo shows there,
# exit brings the main screen back whole; closing the window ends the run.
# The screen is read back from the window's pixels through the console font.
# Skipped (77) where Xvfb, python3-xlib or the console fonts are missing.
set -euo pipefail
kob=$(realpath "$1")
source "$(dirname "$0")/lib/window_run.bash"
mkdir -p "$work/f/SUB"
for i in 1 2 3 4 5; do echo "text $i" >"$work/f/F$i.TXT"; done
printf '#!/bin/sh\necho progmark\n' >"$work/f/RUN.EXE"
chmod +x "$work/f/RUN.EXE"

# No terminal: the window is the default where a display is.
start_window "$work/f"

title_colours() { x colours 1; }
walk_the_gestures

# F10: /bin/sh on the PC screen; typed keys reach it, its output shows.
main_before=$(screen | sed -n '2,25p')
x tap $F10
wait_for "the question before the shell" has_text "RETURN TO DOS ?"
x tap $RETURN
wait_for "the shell's prompt below the program's message" has_text "Type Exit to Return !"
wait_for "the shell's prompt" has_text '$ '
x tap 26 54 43 32 65 43 31 58 38 27 45 $RETURN  # e c h o space h i m a r k
wait_for "echo's output on the PC screen" has_text "himark"
x tap 26 53 31 28 $RETURN  # e x i t
back() { has_text "SHIFT [" && [ "$(screen | sed -n '2,25p')" = "$main_before" ]; }
wait_for "the main screen whole after exit" back

# A program's last output stays on the PC screen until the key after it.
x tap $END $UP $RETURN
wait_for "the program's output" has_text "progmark"
sleep 1  # past a few cursor blinks, which redraw the window
# (Polled: a read back may meet a redraw half done.)
wait_for "the program's output to stay until the key" has_text "progmark"
x tap $ESC
wait_for "the main screen after the program" has_text "SHIFT ["

# Closing the window is a hang-up: the run ends.
close_window
wait_for "the end of the run after closing the window" run_ended
status=0
{ wait "$kob_pid"; } 2>/dev/null || status=$?
[ "$status" -eq 129 ] || fail "closing the window ended the run with status $status, not as a hang-up"
echo "PASS"
