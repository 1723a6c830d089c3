# The program in its own window on a virtual X display, for the scripts that
# need no more than that: skips (77) where Xvfb, python3-xlib or the console
# fonts are missing; defines work (a scratch directory), pids, x, screen, fail,
# wait_for, has_text and row_has; start_window DIR starts the run in DIR (its
# pid in kob_pid) and waits for its first screen; close_window asks the
# window to close as a window manager would. Needs kob set first.
py=/usr/bin/python3
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb not installed"; exit 77; }
"$py" -c "import Xlib.ext.xtest" 2>/dev/null || { echo "SKIP: python3-xlib not installed"; exit 77; }
for f in default8x16.psf.gz Uni2-VGA8.psf.gz; do
  [ -e "/usr/share/consolefonts/$f" ] || { echo "SKIP: console font $f not installed"; exit 77; }
done

# A short path, so that a memorized directory below it fits on the title line.
work=$(mktemp -d /tmp/kwXXXX)
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/scratch.bash"
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; remove_scratch "$work"' EXIT

x() { "$py" "$(dirname "${BASH_SOURCE[0]}")/xscreen.py" "$@" 2>/dev/null; }
screen() { x text; }
fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; screen >&2 || true; exit 1; }
# Polls until the command succeeds (wait_seconds, 15 by default).
wait_for() {
  local what=$1 end=$((SECONDS + ${wait_seconds:-15})); shift
  while ((SECONDS < end)); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}
has_text() { screen | grep -qF -- "$1"; }
row_has() { screen | sed -n "$1p" | grep -qF -- "$2"; }

source "$(dirname "${BASH_SOURCE[0]}")/x11.bash"
start_display

start_window() {
  (cd "$1" && exec env -i PATH=/usr/bin:/bin HOME="$work" DISPLAY="$DISPLAY" KOB_SOUND=off SHELL=/bin/sh \
    PS1='$ ' "$kob" </dev/null >"$work/kob.log" 2>&1) &
  kob_pid=$!
  pids+=($kob_pid)
  wait_for "the program's first screen" has_text "SHIFT ["
  # Without a window manager the keyboard follows the pointer.
  x point 40 12
}

close_window() {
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
}

run_ended() { ! kill -0 "$kob_pid" 2>/dev/null || [ "$(ps -o stat= -p "$kob_pid")" = Z ]; }
