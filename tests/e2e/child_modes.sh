#!/usr/bin/env bash
# A program started from the list turns on what a program may turn on (the
# mouse reports, bracketed paste, focus reports, application cursor keys and
# keypad, a hidden cursor) and returns without turning it off: the modes are
# off again while KOB runs, and off when it has ended.
set -euo pipefail

PANE=cm
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/dir"
printf '%s\n' '#!/bin/sh' \
  "printf '\\033[?1000h\\033[?1002h\\033[?1003h\\033[?1005h\\033[?1006h\\033[?1015h\\033[?2004h\\033[?1004h\\033[?1h\\033=\\033[?25l'" \
  'echo "MODES ARE ON"' >"$WORK/dir/modes.com"
chmod +x "$WORK/dir/modes.com"

# Each mode tmux shows, and the value a shell wants.
expect_plain() {
  local when=$1 f
  for f in mouse_any_flag mouse_standard_flag mouse_button_flag mouse_all_flag mouse_sgr_flag mouse_utf8_flag \
    keypad_cursor_flag keypad_flag; do
    flag_is "$f" 0 || fail "$f is $(flag "$f") $when"
  done
}

# The shell's own line editing leaves bracketed paste alone: otherwise it
# turns it on at each prompt and off as a command starts, which hides what
# KOB left behind and races with the paste below.
printf 'set enable-bracketed-paste off\n' >"$WORK/inputrc"
start_shell "$WORK/dir" SHELL=/bin/sh INPUTRC="$WORK/inputrc"
tm send-keys -t cm "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "MODES.COM"

# The list: _____ROOT, _____DOWN, MODES.COM.
tm send-keys -t cm Home Down Down Enter
wait_for "MODES ARE ON"
tm send-keys -t cm Space
wait_for "MODES.COM"
wait_gone "MODES ARE ON"
expect_plain "with KOB back after the program"

tm send-keys -t cm Escape
wait_for "AFTER-MARK status 0"
expect_plain "after KOB ended"
flag_is cursor_flag 1 || fail "the cursor stays hidden after KOB ended"
flag_is alternate_on 0 || fail "the alternate screen stays after KOB ended"

# Bracketed paste: a paste reaches the shell as typed, not between markers.
tm set-buffer -b kob "PASTED"
tm send-keys -t cm "cat -v >'$WORK/paste.txt'" Enter
tm paste-buffer -p -b kob -t cm
tm send-keys -t cm Enter C-d
wait_disk -s "$WORK/paste.txt"
for _ in $(seq 1 100); do grep -q PASTED "$WORK/paste.txt" && break; sleep 0.05; done
[ "$(cat "$WORK/paste.txt")" = "PASTED" ] || fail "bracketed paste stays on after KOB ended: $(cat "$WORK/paste.txt")"
echo "PASS"
