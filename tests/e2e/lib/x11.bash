# What the end-to-end scripts on a virtual X display share: the display, the
# X keycodes, and the walk through the gestures with real key and pointer
# events. A script defines before use: x (tap KEYCODES / point COL ROW / click
# COL ROW), screen, wait_for, has_text, row_has, title_colours, and the
# arrays pids (processes to end) and the directory work.

# X keycodes (evdev layout of Xvfb).
SHIFT_L=50 SHIFT_R=62 CTRL=37 ALT=64 CAPS=66 ESC=9 RETURN=36 END=115 UP=111 F10=76

# An X server of its own; DISPLAY names it from then on.
start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_for "the X display" test -s "$work/display"
  export DISPLAY=":$(head -1 "$work/display")"
}

# From the program's first screen in a directory holding F1.TXT to F5.TXT
# ("text 1" ...) and SUB: right Shift memorizes, left Shift goes back, Ctrl
# switches the key set there and back, Alt the colours, Caps Lock the mouse
# on, a click selects a row, and the mouse off again. Ends on the list.
walk_the_gestures() {
  # Into SUB (the last entry), right Shift: SUB memorized.
  x tap $END $RETURN
  wait_for "the list of SUB" row_has 2 'F\SUB'
  x tap $SHIFT_R
  wait_for "SUB memorized by right Shift" row_has 1 'F\SUB'
  # Up to the parent (the selection is on its entry), then left Shift: the
  # list of SUB again, which holds only the root and parent entries.
  x tap $RETURN
  wait_for "the list of the parent" has_text "F1.TXT"
  x tap $SHIFT_L
  sub_listed() { ! has_text "F1.TXT" && has_text "_____DOWN"; }
  wait_for "left Shift went back to SUB" sub_listed

  x tap $CTRL
  wait_for "the CTRL key set after Ctrl" has_text "ARCHIVE"
  x tap $CTRL
  wait_for "the normal key set after Ctrl again" has_text "HELP"

  local before
  before=$(title_colours)
  x tap $ALT
  changed() { [ "$(title_colours)" != "$before" ]; }
  wait_for "other colours after Alt" changed

  x tap $CAPS
  wait_for "the mouse on after Caps Lock" row_has 18 " ON "
  # Up again; a click on F3.TXT (row 8) selects it, Enter shows it.
  x tap $RETURN
  wait_for "the list of the parent again" has_text "F1.TXT"
  x click 30 8
  x tap $RETURN
  wait_for "the clicked file in the viewer" has_text "text 3"
  x tap $ESC
  wait_for "the list after the viewer" has_text "F1.TXT"
  x tap $CAPS  # Caps Lock off again
}
