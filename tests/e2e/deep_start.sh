#!/usr/bin/env bash
# Started in a directory deeper than the host can name (past PATH_MAX), the
# program starts in C:\, and says so on standard error before the screen.
set -euo pipefail

PANE=deep
source "$(dirname "$0")/lib/session.bash"

name=$(printf 'd%0100d' 0)
depth=45  # 45 names of 101 characters: past PATH_MAX's 4096
(
  cd "$WORK"
  for _ in $(seq 1 $depth); do mkdir "$name" && cd "$name"; done
)
# Walked into one name at a time: no path that long is ever given whole.
cat >"$WORK/start.sh" <<SCRIPT
cd '$WORK'
for _ in \$(seq 1 $depth); do cd '$name'; done
'$KOB' 2>'$WORK/err'
echo "AFTER-MARK status \$?"
SCRIPT

start_shell "$WORK"
tm send-keys -t deep "bash '$WORK/start.sh'" Enter
wait_for "Mem:640 K"
tm send-keys -t deep Down  # the status text is written after the first key
wait_until "the start was not C:\\" row_shows 2 "DIR:       C:\\   Files:"
tm send-keys -t deep Escape
wait_for "AFTER-MARK status 0"
grep -qxF 'kob: no drive names the working directory; starting in C:\' "$WORK/err" ||
  fail "no notice on standard error: $(cat "$WORK/err")"
