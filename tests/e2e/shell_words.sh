#!/usr/bin/env bash
# The shell screen says "Type Exit to Return !": in bash and in dash, Exit and
# EXIT do leave the shell and bring back the main screen, and the file that
# taught dash the words is gone afterwards.
set -euo pipefail

PANE=sw
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/dir" "$WORK/home" "$WORK/tmp"
start_shell "$WORK/dir" HOME="$WORK/home" TMPDIR="$WORK/tmp"

for run in "/bin/bash Exit" "/bin/dash EXIT"; do
  read -r shell word <<<"$run"
  tm send-keys -t sw "clear; SHELL=$shell '$KOB'; echo \"AFTER-MARK \$?\"" Enter
  wait_for "MOUSE"
  tm send-keys -t sw F10
  wait_for "RETURN TO DOS ?"
  tm send-keys -t sw Enter
  wait_row 1 "Type Exit to Return !"
  tm send-keys -t sw 'echo "READY-$((6 * 7))"' Enter  # the system's start-up files may set their own prompt
  wait_for "READY-42"
  tm send-keys -t sw "$word" Enter
  wait_for "MOUSE"
  wait_gone "Type Exit to Return !"
  tm send-keys -t sw Escape
  wait_for "AFTER-MARK 0"
done
[ -z "$(ls -A "$WORK/tmp")" ] || fail "the shell's files were left behind: $(ls -A "$WORK/tmp")"
echo "PASS"
