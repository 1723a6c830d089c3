#!/usr/bin/env bash
# Started from a terminal, the window run leaves that terminal clean: what
# the display and sound libraries miss (no XDG_RUNTIME_DIR, no sound card)
# is not printed there, while a tone sounds and when the run ends.
# Skipped (77) where Xvfb, python3-xlib or the console fonts are missing.
set -euo pipefail
kob=$(realpath "$1")
source "$(dirname "$0")/lib/window_run.bash"
sock="kob-e2e-wstderr-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; remove_scratch "$work"' EXIT
mkdir -p "$work/f"
echo text >"$work/f/A.TXT"

pane() { tm capture-pane -p -t ws; }
# What the terminal shows says more here than the window does.
fail() { echo "FAIL: $*" >&2; echo "--- terminal:" >&2; pane >&2 || true; exit 1; }
pane_has() { pane | grep -qF -- "$1"; }

# Sound on, no runtime directory: the set-up that made the libraries talk.
tm new-session -d -s ws -x 80 -y 25 -c "$work/f" \
  "env -u XDG_RUNTIME_DIR -u KOB_SOUND -u KOB_RESIDENT DISPLAY=$DISPLAY KOB_DISPLAY=window PS1='ready> ' bash --norc --noprofile"
wait_for "the shell" pane_has "ready>"
tm send-keys -t ws "clear; '$kob'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "the window's first screen" has_text "SHIFT ["
x point 40 12
x tap 23 23  # Tab, twice: a tone each, through the window's own sound device
sleep 0.5
x tap $ESC
wait_for "the end of the run" pane_has "AFTER-MARK status 0"
lines=$(pane | grep -v '^$' | grep -vF "AFTER-MARK" | grep -vF "ready>" || true)
[ -z "$lines" ] || fail "the terminal got: $lines"
echo "PASS"
