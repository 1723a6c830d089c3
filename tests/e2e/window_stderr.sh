#!/usr/bin/env bash
# Started from a terminal, the window run leaves that terminal clean: what
# the display and sound libraries miss (no XDG_RUNTIME_DIR, no sound card)
# is not printed there, while a tone sounds and when the run ends.
# Skipped (77) where Xvfb, python3-xlib or the console fonts are missing.
set -euo pipefail
kob=$(realpath "$1")
py=/usr/bin/python3
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb not installed"; exit 77; }
"$py" -c "import Xlib.ext.xtest" 2>/dev/null || { echo "SKIP: python3-xlib not installed"; exit 77; }
for f in default8x16.psf.gz Uni2-VGA8.psf.gz; do
  [ -e "/usr/share/consolefonts/$f" ] || { echo "SKIP: console font $f not installed"; exit 77; }
done

work=$(mktemp -d /tmp/kwXXXX)
pids=()
sock="kob-e2e-wstderr-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
source "$(dirname "$0")/lib/scratch.bash"
trap 'tm kill-server 2>/dev/null || true; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; remove_scratch "$work"' EXIT
mkdir -p "$work/f"
echo text >"$work/f/A.TXT"

x() { "$py" "$(dirname "$0")/lib/xscreen.py" "$@" 2>/dev/null; }
screen() { x text; }
pane() { tm capture-pane -p -t ws; }
fail() { echo "FAIL: $*" >&2; echo "--- terminal:" >&2; pane >&2 || true; exit 1; }
wait_for() {
  local what=$1 end=$((SECONDS + 15)); shift
  while ((SECONDS < end)); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
has_text() { screen | grep -qF -- "$1"; }
pane_has() { pane | grep -qF -- "$1"; }

source "$(dirname "$0")/lib/x11.bash"
start_display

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
