#!/usr/bin/env bash
# A new user browses: starts the program in a directory with subdirectories and
# more than 20 files, pages through, goes into a subdirectory and back up with
# "_____DOWN", leaves with Esc and finds the terminal as it was.
set -euo pipefail

KOB=$(realpath "$1")
SOCK="kob-browse-$$"
WORK=$(mktemp -d)
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/tree/ALPHA" "$WORK/tree/BETA"
for i in $(seq -w 1 30); do echo "file $i" >"$WORK/tree/FILE$i.TXT"; done
echo inside >"$WORK/tree/BETA/INNER.TXT"

screen() { tm capture-pane -p -t browse; }

# Polls the pane until it shows the text (a fixed string), or fails after ~10 s.
wait_for() {
  local what=$1
  for _ in $(seq 1 200); do
    if screen | grep -qF -- "$what"; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: the screen never showed: $what" >&2
  screen >&2
  exit 1
}

# The list rows show names right-aligned; entry n of the status is "No:n ".
status_shows() { wait_for "$1"; }

tm new-session -d -s browse -x 80 -y 25 -c "$WORK/tree" \
  "env -u KOB_RESIDENT KOB_SOUND=off TERM=xterm-256color PS1='ready> ' bash --norc --noprofile"
tm set-option -t browse -g escape-time 10 >/dev/null
wait_for "ready>"
tm send-keys -t browse "stty -g >$WORK/stty.before; echo BEFORE-MARK" Enter
wait_for "BEFORE-MARK"
tm send-keys -t browse "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter

# The first page: the special entries, the subdirectories, 16 files and the
# preview row with the first entry of the next page.
wait_for "MOUSE"
wait_for "_____DOWN"
wait_for "FILE17.TXT"
tm send-keys -t browse Down
status_shows "Files: 34"

# Page through.
tm send-keys -t browse PgDn
wait_for "FILE30.TXT"
status_shows "No:34 "  # onto a last page that is not full: its last entry
if screen | grep -qF "ALPHA"; then echo "FAIL: page 2 still shows the first page" >&2; screen >&2; exit 1; fi
tm send-keys -t browse PgUp
wait_for "ALPHA"
status_shows "No:1 "

# Into BETA (entry 3) and back with "_____DOWN", which is selected on entry.
tm send-keys -t browse Down Down Down
status_shows "No:4 "
tm send-keys -t browse Enter
wait_for "INNER.TXT"
status_shows "Files:  3"
status_shows "No:2 "
tm send-keys -t browse Enter
wait_for "FILE17.TXT"
status_shows "Files: 34"

# Esc ends the program; the shell is back with its screen and terminal modes.
tm send-keys -t browse Escape
wait_for "AFTER-MARK status 0"
screen | grep -qF "BEFORE-MARK" || { echo "FAIL: the shell's screen was not restored" >&2; screen >&2; exit 1; }
if screen | grep -qF "MOUSE"; then echo "FAIL: the program's screen stayed" >&2; screen >&2; exit 1; fi
tm send-keys -t browse "stty -g >$WORK/stty.after; echo STTY-MARK" Enter
wait_for "STTY-MARK"
for _ in $(seq 1 100); do [ -s "$WORK/stty.after" ] && break; sleep 0.05; done
if ! cmp -s "$WORK/stty.before" "$WORK/stty.after"; then
  echo "FAIL: terminal modes differ after the program ended" >&2
  exit 1
fi
echo "PASS"
