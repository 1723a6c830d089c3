#!/usr/bin/env bash
# DOS programs on a floppy image: Enter on a .COM there runs it in the real
# emulator with the image mounted at the same letter (IMGMOUNT -t floppy),
# after KOB let go of the file; the file the program writes onto the floppy
# is listed by KOB afterwards, and fsck.fat finds the disk sound. A
# write-protected image is handed over as a copy: its bytes never change.
set -euo pipefail

command -v dosbox >/dev/null || { echo "SKIP: no dosbox on PATH"; exit 77; }
for tool in mkfs.fat fsck.fat mcopy mdir; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

PANE=fp
source "$(dirname "$0")/lib/session.bash"

# 8086 code: create the file named at 0114h (AH=3Ch), close it (AH=3Eh), exit (AH=4Ch).
dos_maker() {
  printf '\xb4\x3c\x31\xc9\xba\x14\x01\xcd\x21\x89\xc3\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21%s\x00' "$1"
}
mkdir -p "$WORK/c" "$WORK/tmp"
dos_maker 'A:\MADE.TXT' >"$WORK/MAKER.COM"
mkfs.fat -C "$WORK/fd.img" 1440 >/dev/null
mcopy -i "$WORK/fd.img" "$WORK/MAKER.COM" ::MAKER.COM
cp "$WORK/fd.img" "$WORK/protected.img"
chmod 444 "$WORK/protected.img"
sum_before=$(sha256sum <"$WORK/protected.img")

start_shell "$WORK/c" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KOB_DOSBOX_PAUSE=off TMPDIR="$WORK/tmp" \
  KOB_DRIVE_C="$WORK/c"

tmp_empty() { [ -z "$(ls -A "$WORK/tmp")" ]; }
run_from() {  # the image; then what the list must show once the program ran
  tm send-keys -t fp "KOB_DRIVE_A='$1' '$KOB' A:; echo \"AFTER-MARK status \$?\"" Enter
  wait_for "MAKER.COM"
  tm send-keys -t fp Home
  wait_for "No:1 "
  tm send-keys -t fp Enter
  wait_for "runs in DOSBox"
  # The run's private directory goes when DOSBox has ended.
  wait_until "DOSBox never ended" tmp_empty
  tm send-keys -t fp Space
  wait_for "MOUSE"
}
end_kob() {
  tm send-keys -t fp Escape
  wait_for "AFTER-MARK status 0"
  tm send-keys -t fp clear Enter
  wait_gone "AFTER-MARK"
}

run_from "$WORK/fd.img"
wait_for "MADE.TXT"
mdir -a -i "$WORK/fd.img" ::/ | grep -q '^MADE     TXT' || fail "mtools does not see MADE.TXT"
fsck.fat -n "$WORK/fd.img" >"$WORK/fsck.out" 2>&1 || fail "fsck.fat after the DOSBox run: $(cat "$WORK/fsck.out")"
# KOB holds the image again.
flock -n -x "$WORK/fd.img" true && fail "the image was not taken back"
end_kob

run_from "$WORK/protected.img"
hides "MADE.TXT" || fail "the write-protected image shows what DOSBox wrote"
end_kob
[ "$(sha256sum <"$WORK/protected.img")" = "$sum_before" ] || fail "the write-protected image changed"
[ -z "$(ls -A "$WORK/tmp")" ] || fail "the private copy stayed: $(ls -A "$WORK/tmp")"
echo "PASS"
