#!/usr/bin/env bash
# A DOS program from a collection: Enter on a .COM starts it in the real
# emulator (headless), it creates a file on our drive through DOS, and the
# list comes back with the file in it; the same program line from a .BAT
# file runs the same way, and so does one whose host names are long. Nothing of the run stays behind.
# Headless, no one could press a key for DOSBox's PAUSE: it is left out.
set -euo pipefail

command -v dosbox >/dev/null || { echo "SKIP: no dosbox on PATH"; exit 77; }

PANE=db
source "$(dirname "$0")/lib/session.bash"

# 8086 code: create the file named at 0114h (AH=3Ch), close it (AH=3Eh), exit (AH=4Ch).
dos_maker() {
  printf '\xb4\x3c\x31\xc9\xba\x14\x01\xcd\x21\x89\xc3\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21%s\x00' "$1"
}
mkdir -p "$WORK/dir" "$WORK/tmp"
dos_maker MADE.TXT >"$WORK/dir/maker.com"
dos_maker FROMBAT.TXT >"$WORK/dir/step.com"
printf 'STEP.COM\r\n' >"$WORK/dir/run.bat"
mkdir "$WORK/Long Games"
dos_maker LONG.TXT >"$WORK/Long Games/My Maker.com"

# C: over the scratch directory: the way to dir is all plain 8.3 names.
start_shell "$WORK/dir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KOB_DOSBOX_PAUSE=off TMPDIR="$WORK/tmp" KOB_DRIVE_C="$WORK"
tm send-keys -t db "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "MOUSE"
wait_for "STEP.COM"
wait_for "SHIFT [→][←] C:\\DIR"

# The list: _____ROOT, _____DOWN, MAKER.COM, RUN.BAT, STEP.COM.
tm send-keys -t db Home Down Down Enter
wait_disk -f "$WORK/dir/MADE.TXT"
wait_gone "MOUSE"
tm send-keys -t db Space
wait_for "MOUSE"
wait_for "MADE.TXT"  # the list was read again

# Now: _____ROOT, _____DOWN, MADE.TXT, MAKER.COM, RUN.BAT, STEP.COM.
tm send-keys -t db Home Down Down Down Down Enter
wait_for "<ENTER> EXECUTE"
tm send-keys -t db Enter
wait_disk -f "$WORK/dir/FROMBAT.TXT"
tm send-keys -t db Space
wait_for "MOUSE"
wait_for "FROMBAT.TXT"

# Long host names on the way: started by our short name all the same.
tm send-keys -t db Escape
wait_for "AFTER-MARK status 0"
tm send-keys -t db "cd '../Long Games' && '$KOB'; echo \"AFTER-MARK2 status \$?\"" Enter
wait_for "MYMAKE~1.COM"
tm send-keys -t db Home Down Down Enter
wait_disk -f "$WORK/Long Games/LONG.TXT"
tm send-keys -t db Space
wait_for "LONG.TXT"

[ -z "$(ls -A "$WORK/tmp")" ] || fail "the emulator's private directory stayed: $(ls -A "$WORK/tmp")"
[ ! -e "$HOME/.dosbox" ] || [ -z "$(find "$HOME/.dosbox" -newer "$WORK/dir/maker.com")" ] ||
  fail "the user's own emulator settings were touched"
tm send-keys -t db Escape
wait_for "AFTER-MARK2 status 0"
echo "PASS"
