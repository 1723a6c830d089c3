#!/usr/bin/env bash
# The binary answers --help and --version on a pipe, with no terminal at all:
# the text on standard output, nothing on standard error, status 0.
set -euo pipefail
source "$(dirname "$0")/lib/plain.bash"

answer() {  # word, then a line the answer must hold
  local status=0
  "$KOB" "$1" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  [ "$status" -eq 0 ] || fail "$1 ended with status $status"
  [ ! -s "$WORK/err" ] || fail "$1 wrote to standard error: $(cat "$WORK/err")"
  grep -qxF -- "$2" "$WORK/out" || fail "$1 did not print the line '$2': $(cat "$WORK/out")"
}

answer --version "KOB 3.0"
answer --help "Usage: kob [ON | A: | B: | C: | D:]"
grep -qF "KOB_DISPLAY" "$WORK/out" || fail "--help names no settings"
for chord in "Alt+R or Ctrl+Right" "Alt+L or Ctrl+Left" "Alt+C or Ctrl+Up" "Alt+A or Ctrl+Down" "Ctrl+Space or Alt+M"; do
  grep -qF -- "$chord" "$WORK/out" || fail "--help lacks the chord $chord"
done
# Through a real pipe as well, as `kob --help | less` has it.
"$KOB" --help </dev/null | grep -qF "kob --help | --version" || fail "--help gave nothing on a pipe"
echo "PASS"
