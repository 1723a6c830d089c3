#!/usr/bin/env bash
# The terminal binding in a real terminal (tmux): glyphs and colours on the
# screen, keys and a stand-in chord reaching the program, a resize redrawn,
# and the terminal back in its normal mode after a normal end and after SIGTERM.
set -euo pipefail
kob=$(realpath "$1")
sock="kob_e2e_terminal_$$"
T=(tmux -L "$sock" -f /dev/null)
work=$(mktemp -d)
source "$(dirname "$0")/lib/scratch.bash"
trap '"${T[@]}" kill-server 2>/dev/null || true; remove_scratch "$work"' EXIT
mkdir "$work/SUB" && echo hello >"$work/A.TXT"

fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; "${T[@]}" capture-pane -p >&2 || true; exit 1; }
screen() { "${T[@]}" capture-pane -p; }
flag() { "${T[@]}" display -p "#{$1}"; }
# Polls until the command succeeds (about 10 s at most).
wait_for() {
  local what=$1; shift
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  fail "$what"
}
has_text() { screen | grep -qF -- "$1"; }
flag_is() { [ "$(flag "$1")" = "$2" ]; }

"${T[@]}" new-session -d -x 80 -y 25 -c "$work" "env -i PATH=/usr/bin:/bin HOME=$work TERM=screen KOB_SOUND=off PS1='$ ' bash --norc --noprofile"
wait_for "the shell prompt" has_text '$'

start_kob() {
  "${T[@]}" send-keys "$kob" Enter
  wait_for "the alternate screen" flag_is alternate_on 1
  wait_for "the program's first screen" has_text "┌"
}

start_kob
# Box corners and arrows as their Unicode glyphs.
for glyph in "┌" "┐" "└" "┘" "│" "─" "↑" "↓"; do
  has_text "$glyph" || fail "glyph $glyph missing"
done
# Colours: SGR escapes with 16-colour codes (no COLORTERM: no 24-bit).
colours=$("${T[@]}" capture-pane -p -e | grep -o $'\e\[[0-9;]*m' | sort -u | wc -l)
[ "$colours" -ge 3 ] || fail "too few colours ($colours)"
"${T[@]}" capture-pane -p -e | grep -q $'\e\[[0-9;]*4[0-7]m' || fail "no background colour"
flag_is mouse_any_flag 0 || fail "mouse reporting on while the mouse is off"

# A key reaches the program: Down moves the selection bar from _____DOWN to
# A.TXT (a changed screen alone would be the clock's tick).
has_text "No:2 " || fail "the bar did not start on _____DOWN"
"${T[@]}" send-keys Down
wait_for "Down moved the bar" has_text "No:3 "

# A stand-in chord raises and drops a bit: Alt+C is a bare Ctrl, the CTRL set.
has_text "HELP" || fail "normal key set not shown"
"${T[@]}" send-keys M-c
wait_for "the CTRL key set after Alt+C" has_text "ARCHIVE"
"${T[@]}" send-keys M-c
wait_for "the normal key set after Alt+C again" has_text "HELP"

# A smaller terminal shows what fits; growing again redraws the right edge.
"${T[@]}" resize-window -x 60 -y 20
wait_for "the small size" flag_is window_width 60
"${T[@]}" resize-window -x 80 -y 25
right_edge() { screen | sed -n 3p | grep -q "┐$"; }
wait_for "the right edge redrawn after the resize" right_edge

# Esc ends the program; the terminal is back: main screen, no mouse
# reporting, cursor shown, and typed text echoes.
"${T[@]}" send-keys Escape
wait_for "the main screen after Esc" flag_is alternate_on 0
flag_is mouse_any_flag 0 || fail "mouse reporting left on"
flag_is cursor_flag 1 || fail "cursor left hidden"
"${T[@]}" send-keys "echo typed-after-exit" Enter
echoed() { [ "$(screen | grep -c typed-after-exit)" -ge 2 ]; }
wait_for "typed text echoed by the shell" echoed

# SIGTERM gives the terminal back as well.
start_kob
pane_pid=$(flag pane_pid)
kob_pid=$(pgrep -P "$pane_pid" | head -1)
[ -n "$kob_pid" ] || fail "no program process"
kill -TERM "$kob_pid"
wait_for "the main screen after SIGTERM" flag_is alternate_on 0
flag_is mouse_any_flag 0 || fail "mouse reporting left on after SIGTERM"
"${T[@]}" send-keys "echo back-after-term" Enter
echoed_term() { [ "$(screen | grep -c back-after-term)" -ge 2 ]; }
wait_for "typed text echoed after SIGTERM" echoed_term
echo "PASS"
