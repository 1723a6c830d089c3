# The frame of an end-to-end script: a private tmux server with one session
# named $PANE (set it before sourcing), a scratch directory $WORK, the binary
# $KOB (the script's first argument), and polling helpers that fail with the
# screen shown. Nothing here waits with a bare sleep.

source "$(dirname "${BASH_SOURCE[0]}")/scratch.bash"

KOB=$(realpath "$1")
SOCK="kob-e2e-$PANE-$$"
WORK=$(mktemp -d)
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  remove_scratch "$WORK"
}
trap cleanup EXIT

screen() { tm capture-pane -p -t "$PANE"; }
fail() {
  echo "FAIL: $*" >&2
  screen >&2 || true
  exit 1
}
# Polls until the command succeeds, or fails with the message after ~10 s.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 1 200); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  fail "$what"
}
shows() { screen | grep -qF -- "$1"; }
hides() { ! shows "$1"; }
# The text on a screen row (1-based).
row() { screen | sed -n "${1}p"; }
row_shows() { row "$1" | grep -qF -- "$2"; }

wait_for() { wait_until "the screen never showed: $1" shows "$1"; }
wait_gone() { wait_until "the screen kept showing: $1" hides "$1"; }
wait_row() { wait_until "row $1 never showed: $2" row_shows "$1" "$2"; }
# A tmux format variable of the pane, e.g. flag_is cursor_flag 0.
flag() { tm display -p -t "$PANE" "#{$1}"; }
flag_is() { [ "$(flag "$1")" = "$2" ]; }
# Polls until the shell test holds, e.g. wait_disk -d "$WORK/tree/NEWDIR".
wait_disk() { wait_until "the disk never got: test $*" test "$@"; }

# A plain shell in the session, started in the directory given, with the
# program's environment settings of the tests.
start_shell() {
  local dir=$1
  shift
  tm new-session -d -s "$PANE" -x 80 -y 25 -c "$dir" \
    "env -u KOB_RESIDENT -u COMSPEC KOB_SOUND=off TERM=xterm-256color $* PS1='ready> ' bash --norc --noprofile"
  tm set-option -t "$PANE" -g escape-time 10 >/dev/null
  wait_for "ready>"
}
