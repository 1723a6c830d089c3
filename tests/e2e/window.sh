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
py=/usr/bin/python3
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb not installed"; exit 77; }
"$py" -c "import Xlib.ext.xtest" 2>/dev/null || { echo "SKIP: python3-xlib not installed"; exit 77; }
for f in default8x16.psf.gz Uni2-VGA8.psf.gz; do
  [ -e "/usr/share/consolefonts/$f" ] || { echo "SKIP: console font $f not installed"; exit 77; }
done

# A short path, so the memorized directory fits on the title line.
work=$(mktemp -d /tmp/kwXXXX)
pids=()
source "$(dirname "$0")/lib/scratch.bash"
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; remove_scratch "$work"' EXIT
mkdir -p "$work/f/SUB"
for i in 1 2 3 4 5; do echo "text $i" >"$work/f/F$i.TXT"; done
printf '#!/bin/sh\necho progmark\n' >"$work/f/RUN.EXE"
chmod +x "$work/f/RUN.EXE"

x() { "$py" "$(dirname "$0")/lib/xscreen.py" "$@" 2>/dev/null; }
screen() { x text; }
fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; screen >&2 || true; exit 1; }
# Polls until the command succeeds (15 s at most).
wait_for() {
  local what=$1 end=$((SECONDS + 15)); shift
  while ((SECONDS < end)); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
has_text() { screen | grep -qF -- "$1"; }
row_has() { screen | sed -n "$1p" | grep -qF -- "$2"; }

source "$(dirname "$0")/lib/x11.bash"
start_display

# No terminal: the window is the default where a display is.
(cd "$work/f" && exec env -i PATH=/usr/bin:/bin HOME="$work" DISPLAY="$DISPLAY" KOB_SOUND=off SHELL=/bin/sh \
  PS1='$ ' "$kob" </dev/null >"$work/kob.log" 2>&1) &
kob_pid=$!
pids+=($kob_pid)
wait_for "the program's first screen" has_text "SHIFT ["
# Without a window manager the keyboard follows the pointer.
x point 40 12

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
"$py" - <<'PYEOF'
from Xlib import X, display, protocol
d = display.Display()
def find(w):
    name = w.get_wm_name() or ""
    if name == "KOB" or name.startswith("KOB - "):
        return w
    for c in w.query_tree().children:
        f = find(c)
        if f:
            return f
w = find(d.screen().root)
wm_protocols = d.intern_atom("WM_PROTOCOLS")
delete = d.intern_atom("WM_DELETE_WINDOW")
w.send_event(protocol.event.ClientMessage(window=w, client_type=wm_protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
d.sync()
PYEOF
ended() { ! kill -0 "$kob_pid" 2>/dev/null || [ "$(ps -o stat= -p "$kob_pid")" = Z ]; }
wait_for "the end of the run after closing the window" ended
status=0
{ wait "$kob_pid"; } 2>/dev/null || status=$?
[ "$status" -eq 129 ] || fail "closing the window ended the run with status $status, not as a hang-up"
echo "PASS"
