#!/usr/bin/env bash
# A child that floods the window's terminal (10 MB as fast as it can) is
# shown to its last line, and the window lives on with its memory bounded:
# what waits for the screen is held back in the pty, not in the window.
set -euo pipefail
kob=$(realpath "$1")
source "$(dirname "$0")/lib/window_run.bash"

mkdir -p "$work/f"
printf 'yes | head -c 10000000\necho flood ended\n' >"$work/f/y"
start_window "$work/f"
base_kb=$(awk '/^VmRSS/ {print $2}' "/proc/$kob_pid/status")

x tap $F10
wait_for "the question before the shell" has_text "RETURN TO DOS ?"
x tap $RETURN
wait_for "the shell's prompt" has_text '$ '
x tap 39 43 65 29 $RETURN  # s h space y
wait_seconds=120 wait_for "the flood's last line" has_text "flood ended"
kill -0 "$kob_pid" 2>/dev/null || fail "the window died of the flood"
peak_kb=$(awk '/^VmHWM/ {print $2}' "/proc/$kob_pid/status")
echo "resident: ${base_kb} kB at the start, ${peak_kb} kB at the peak"
# A flood held whole would add its 10 MB (twice, while handed on).
((peak_kb < base_kb + 4096)) || fail "the window grew from $base_kb kB to $peak_kb kB during the flood"
x tap 26 53 31 28 $RETURN  # e x i t
wait_for "the main screen after the shell" has_text "SHIFT ["
echo "PASS"
