#!/usr/bin/env bash
# The bare-modifier gestures with real key events: kitty on a virtual X
# display, keys and clicks sent through XTEST. Right Shift memorizes, left
# Shift goes back, Ctrl switches the key set, Alt the colours, Caps Lock the
# mouse, a click selects a row; after Esc the shell takes typed text again.
# Skipped (77) where kitty, Xvfb or python3-xlib are missing.
set -euo pipefail
kob=$(realpath "$1")
py=/usr/bin/python3
for tool in kitty Xvfb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
"$py" -c "import Xlib.ext.xtest" 2>/dev/null || { echo "SKIP: python3-xlib not installed"; exit 77; }

# A short path, so the memorized directory fits on the title line.
work=$(mktemp -d /tmp/kbXXXX)
sock="$work/kitty.sock"
pids=()
source "$(dirname "$0")/lib/scratch.bash"
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; remove_scratch "$work"' EXIT
mkdir -p "$work/f/SUB"
for i in 1 2 3 4 5; do echo "text $i" >"$work/f/F$i.TXT"; done

fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; screen >&2 || true; exit 1; }
screen() { kitty @ --to "unix:$sock" get-text 2>/dev/null; }
# Polls until the command succeeds (15 s at most, or $WAIT_S).
wait_for() {
  local what=$1 end=$((SECONDS + ${WAIT_S:-15})); shift
  while ((SECONDS < end)); do "$@" && return 0; sleep 0.05; done
  fail "$what"
}
has_text() { screen | grep -qF -- "$1"; }
row_has() { screen | sed -n "$1p" | grep -qF -- "$2"; }

source "$(dirname "$0")/lib/x11.bash"
start_display

# Key and pointer events by X keycode, cells from kitty's window size.
x() { XSCREEN_WINDOW=kitty "$py" "$(dirname "$0")/lib/xscreen.py" "$@" 2>/dev/null; }

LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o allow_remote_control=yes --listen-on "unix:$sock" \
  -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c \
  -o window_padding_width=0 -o placement_strategy=top-left -o font_size=10 -d "$work/f" \
  env -i PATH=/usr/bin:/bin HOME="$work" TERM=xterm-kitty KOB_SOUND=off PS1='$ ' \
  bash --norc --noprofile >"$work/kitty.log" 2>&1 &
pids+=($!)
# A first start on a machine builds kitty's font cache: give it time.
WAIT_S=90 wait_for "kitty's shell prompt" has_text '$'
# Without a window manager the keyboard follows the pointer.
x point 40 12
# Remote control can drop a connection while kitty is busy starting: retry,
# but never type the line twice (the second would be keys to the program):
# a try that failed may still have got through, and its echo may be late.
send_command() {
  has_text "kob" && return 0
  kitty @ --to "unix:$sock" send-text "$kob"$'\r' 2>/dev/null && return 0
  sleep 0.5
  return 1
}
wait_for "the command sent to kitty" send_command
wait_for "the program's first screen" has_text "SHIFT ["
# sed reads to the end: head would close the pipe early, and kitty would fail on the broken pipe.
title_colours() { kitty @ --to "unix:$sock" get-text --ansi 2>/dev/null | sed -n 1p | grep -o $'\e\[[0-9:;]*m' | tail -1; }
walk_the_gestures

# The gestures by mouse, with real clicks: CTRL and SWITCH switch the key
# set, the arrows of the SHIFT text memorize and go back.
# (The walk's last Caps Lock may still be on its way: look, then switch.)
sleep 1
mouse_on() { row_has 18 " ON " && return 0; x tap $CAPS; sleep 1; row_has 18 " ON "; }
wait_for "the mouse on after Caps Lock" mouse_on
x click 5 24  # CTRL
wait_for "the CTRL key set after a click on CTRL" has_text "ARCHIVE"
x click 10 24  # SWITCH
wait_for "the normal key set after a click on SWITCH" has_text "HELP"
# The column of an arrow on the title row, 1-based.
arrow_col() { screen | sed -n 1p | "$py" -c "import sys; print(sys.stdin.readline().index(sys.argv[1]) + 1)" "$1"; }
# The right arrow stands for left Shift (back to the memorized directory),
# the left arrow for right Shift (memorize), as the click map has them.
memo_is_f() { screen | sed -n 1p | grep -qE '\\F *$'; }
x click "$(arrow_col '←')" 1
wait_for "F memorized by a click on the left arrow" memo_is_f
x tap $END $RETURN
wait_for "the list of SUB" row_has 2 'F\SUB'
x click "$(arrow_col '→')" 1
wait_for "a click on the right arrow went back to F" has_text "F1.TXT"
x tap $END $RETURN
wait_for "the list of SUB again" row_has 2 'F\SUB'
x click "$(arrow_col '←')" 1
wait_for "SUB memorized by a click on the left arrow" row_has 1 'F\SUB'
mouse_off() { row_has 18 " OFF " && return 0; x tap $CAPS; sleep 1; row_has 18 " OFF "; }
wait_for "the mouse off after Caps Lock" mouse_off

x tap $ESC
gone() { ! has_text "SHIFT ["; }
wait_for "the shell after Esc" gone
# The program and X may count the Caps Lock taps apart: the lock off for the shell.
caps_locked() { "$py" -c "from Xlib import display; exit(0 if display.Display().get_keyboard_control().led_mask & 1 else 1)"; }
if caps_locked; then x tap $CAPS; fi
# Typed on the keyboard: with protocol flags left over, bash would get escapes.
x tap 26 54 43 32 65 32 45 $RETURN  # e c h o space o k
ok_line() { screen | grep -qx "ok"; }
wait_for "typed text run by the shell" ok_line
echo "PASS"
