#!/usr/bin/env bash
# DOS programs from a collection's archives and CDs: Enter on a .COM inside
# an ISO image runs it in the real emulator with the image mounted at the same
# letter; one inside a ZIP runs from the archive unpacked for the run, which
# is gone afterwards. Each creates a file on C: by its DOS name, proving it
# ran and saw the same drives. Headless, no one could press a key for
# DOSBox's PAUSE: it is left out.
set -euo pipefail

command -v dosbox >/dev/null || { echo "SKIP: no dosbox on PATH"; exit 77; }
command -v genisoimage >/dev/null || { echo "SKIP: no genisoimage"; exit 77; }

PANE=ap
source "$(dirname "$0")/lib/session.bash"
FIXTURE="python3 $(dirname "$0")/lib/dos_archives.py"

# 8086 code: create the file named at 0114h (AH=3Ch), close it (AH=3Eh), exit (AH=4Ch).
dos_maker() {
  printf '\xb4\x3c\x31\xc9\xba\x14\x01\xcd\x21\x89\xc3\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21%s\x00' "$1"
}
mkdir -p "$WORK/c" "$WORK/cd/BIN" "$WORK/tmp"
dos_maker 'C:\FROMCD.TXT' >"$WORK/cd/BIN/MAKER.COM"
genisoimage -quiet -o "$WORK/games.iso" "$WORK/cd"
$FIXTURE zip "$WORK/games.zip" "GAMES/MAKER.COM:20:$(dos_maker 'C:\\FROMZIP.TXT' | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g')"
printf 'host program\n' >"$WORK/hostprog.sh"

start_shell "$WORK/c" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KOB_DOSBOX_PAUSE=off TMPDIR="$WORK/tmp" KOB_DRIVE_C="$WORK/c"

run_from() {  # the drive's file, its directory, the file the program makes
  tm send-keys -t ap "KOB_DRIVE_D='$1' '$KOB' D:; echo \"AFTER-MARK status \$?\"" Enter
  wait_for "MOUSE"
  wait_for "$2"
  tm send-keys -t ap Home Enter
  wait_for "MAKER.COM"
  tm send-keys -t ap Home
  for _ in 1 2 3; do shows "No:3 " && break; tm send-keys -t ap Down; sleep 0.1; done
  wait_for "No:3 "  # _____ROOT, _____DOWN, MAKER.COM
  tm send-keys -t ap Enter
  wait_disk -f "$WORK/c/$3"
  tm send-keys -t ap Space
  wait_for "MOUSE"
  tm send-keys -t ap Escape
  wait_for "AFTER-MARK status 0"
  tm send-keys -t ap clear Enter
  wait_gone "AFTER-MARK"
}

run_from "$WORK/games.iso" "BIN   <DIR>" FROMCD.TXT
run_from "$WORK/games.zip" "GAMES   <DIR>" FROMZIP.TXT
[ -z "$(ls -A "$WORK/tmp")" ] || fail "the unpacked archive stayed: $(ls -A "$WORK/tmp")"
echo "PASS"
