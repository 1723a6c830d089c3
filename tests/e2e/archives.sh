#!/usr/bin/env bash
# A DOS collection browsed as drives: a DOS-made ZIP and LZH list their
# attribute texts and code page 437 names; a member is viewed, printed and
# copied out byte for byte with its date; every write (the file and directory
# commands, the attribute commands, SAVE DIR, the date and time editor, COPY
# into it) is refused and leaves the archive as it was; a replaced archive
# is read again; a "../" member writes nothing outside; a CD image lists its
# primary names; 7z and CAB list their members; another file is no drive.
set -euo pipefail

for tool in unzip genisoimage isoinfo 7zz gcab; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

PANE=arc
source "$(dirname "$0")/lib/session.bash"
FIXTURE="python3 $(dirname "$0")/lib/dos_archives.py"

mkdir -p "$WORK/host" "$WORK/cd/SUB"
README=$'read me\r\nsecond line\r\n'
$FIXTURE zip "$WORK/dos.zip" 'README.TXT:21:read me\r\nsecond line\r\n' 'HIDDEN.SYS:27:h' 'SYSTEM.DAT:24:s' \
  'CAF\x90.TXT:20:caf\x82\r\n' 'GAMES/DOOM.EXE:20:MZdoom' '../EVIL.TXT:20:evil'
$FIXTURE lzh "$WORK/dos.lzh" 'README.TXT:21:lzh\r\n' 'HIDDEN.SYS:27:h' 'CAF\x90.TXT:20:x'
printf 'plain\n' >"$WORK/host/PLAIN.TXT"
sum_before=$(sha256sum <"$WORK/dos.zip")
time_before=$(stat -c %y "$WORK/dos.zip")

run_kob() {  # the drive file, then the screen text that shows it started
  tm send-keys -t arc "KOB_DRIVE_D='$1' KOB_PRINTER='$WORK/printed.prn' '$KOB' D:; echo \"AFTER-MARK status \$?\"" Enter
  wait_for "MOUSE"
}
end_kob() {
  tm send-keys -t arc Escape
  wait_for "AFTER-MARK status 0"
  tm send-keys -t arc clear Enter
  wait_gone "AFTER-MARK"
}

start_shell "$WORK/host" KOB_DRIVE_C="$WORK/host" SHELL=/bin/sh
run_kob "$WORK/dos.zip"
# The list, in short-name order: CAFÉ.TXT, GAMES, HIDDEN.SYS, README.TXT, SYSTEM.DAT.
wait_for "CAFÉ.TXT   ....A        6 Bytes"
wait_for "HIDDEN.SYS   .HSRA        1 Bytes"
wait_for "README.TXT   ...RA       22 Bytes"
wait_for "SYSTEM.DAT   ..S.A        1 Bytes"
wait_for "GAMES   <DIR>"
hides "EVIL.TXT" || fail "a member named ../EVIL.TXT is listed"
[ ! -e "$WORK/EVIL.TXT" ] || fail "../EVIL.TXT was written outside"

# The title names the member inside the archive.
title_is() { [ "$(flag pane_title)" = "$1" ]; }
tm send-keys -t arc Home Down
wait_for "No:2 "
wait_until "the title never named GAMES in the archive" title_is "$WORK/dos.zip/GAMES"

# Enter on README.TXT shows it.
tm send-keys -t arc Home Down Down Down
wait_for "No:4 "
wait_until "the title never named the member" title_is "$WORK/dos.zip/README.TXT"
tm send-keys -t arc Enter
wait_row 3 "read me"
wait_for "second line"
tm send-keys -t arc Space
wait_for "MOUSE"

# F9 prints exactly its bytes.
tm send-keys -t arc F9
wait_for "PRINT README.TXT"
tm send-keys -t arc Enter
wait_for "second line"
tm send-keys -t arc Space
wait_for "MOUSE"
printf '%s' "$README" >"$WORK/readme.expected"
for _ in $(seq 1 100); do cmp -s "$WORK/printed.prn" "$WORK/readme.expected" && break; sleep 0.05; done
cmp "$WORK/printed.prn" "$WORK/readme.expected" || fail "the printer did not get exactly the member"

# F7 copies it out to C:, byte for byte, with the member's date.
tm send-keys -t arc F7
wait_for "COPY [README.TXT] ?"
tm send-keys -t arc Enter
wait_for "* * WHERE * *"
tm send-keys -t arc -l 'C:\'
tm send-keys -t arc Enter
wait_for "1 file(s) copied"
wait_disk -f "$WORK/host/README.TXT"
cmp "$WORK/host/README.TXT" "$WORK/readme.expected" || fail "the copy differs from the member"
[ "$(stat -c %Y "$WORK/host/README.TXT")" = "$(date -d '2001-01-01 12:00:00' +%s)" ] ||
  fail "the copy has not the member's date: $(stat -c %y "$WORK/host/README.TXT")"
wait_gone "1 file(s) copied"

# Every write is refused: rename, delete, make and remove a directory.
tm send-keys -t arc F3
wait_for "RENAME [README.TXT] ?"
tm send-keys -t arc Enter
wait_for "* * New name * *"
tm send-keys -t arc -l "NEW.TXT"
tm send-keys -t arc Enter
wait_gone "* * New name * *"
tm send-keys -t arc F4
wait_for "DELETE [README.TXT] ?"
tm send-keys -t arc Enter
wait_gone "DELETE [README.TXT] ?"
tm send-keys -t arc F5
wait_for "MAKE DIR ?"
tm send-keys -t arc Enter
wait_for "* * New name * *"
tm send-keys -t arc -l "NEWDIR"
tm send-keys -t arc Enter
wait_gone "* * New name * *"
tm send-keys -t arc Home Down
wait_for "No:2 "
tm send-keys -t arc F6
wait_for "DELETE [GAMES] ?"
tm send-keys -t arc Enter
wait_gone "DELETE [GAMES] ?"
wait_for "README.TXT   ...RA"
wait_for "GAMES   <DIR>"
hides "NEW.TXT" || fail "a rename showed in the archive"
hides "NEWDIR" || fail "a new directory showed in the archive"

# The CTRL set: the attribute commands change nothing, SAVE DIR says it wrote
# nothing, the date and time editor does not open.
tm send-keys -t arc Home Down Down Down
wait_for "No:4 "
tm send-keys -t arc M-c
wait_for "F3  HIDE"
for key in F2 F3 F5 F7; do
  tm send-keys -t arc "$key"
  wait_for "README.TXT   ...RA"
done
tm send-keys -t arc F9
wait_for "CREATE List.dir ?"
tm send-keys -t arc Enter
wait_for "List.dir NOT WRITTEN !"
tm send-keys -t arc Escape
wait_gone "List.dir NOT WRITTEN !"
tm send-keys -t arc F10
wait_for "README.TXT   ...RA"
hides "DATE " || fail "the date editor opened on a member"
tm send-keys -t arc M-c
wait_for "F3  RENAME"
wait_for "README.TXT   ...RA"
wait_for "HIDDEN.SYS   .HSRA"
hides "LIST.DIR" || fail "SAVE DIR wrote into the archive"
end_kob

# COPY into the archive: Access denied, nothing written.
tm send-keys -t arc "KOB_DRIVE_D='$WORK/dos.zip' '$KOB' C:; echo \"AFTER-MARK status \$?\"" Enter
wait_for "PLAIN.TXT"
tm send-keys -t arc Home
wait_for "No:1 "
tm send-keys -t arc F7
wait_for "COPY [PLAIN.TXT] ?"
tm send-keys -t arc Enter
wait_for "* * WHERE * *"
tm send-keys -t arc -l 'D:\'
tm send-keys -t arc Enter
wait_for "Access denied"
wait_for "0 file(s) copied"
wait_gone "0 file(s) copied"
end_kob
[ "$(sha256sum <"$WORK/dos.zip")" = "$sum_before" ] || fail "the archive's bytes changed"
[ "$(stat -c %y "$WORK/dos.zip")" = "$time_before" ] || fail "the archive's time changed"

# A replaced archive is read again at the next scan.
run_kob "$WORK/dos.zip"
wait_for "README.TXT"
$FIXTURE zip "$WORK/next.zip" 'README.TXT:21:new\r\n' 'ADDED.TXT:20:added'
mv "$WORK/next.zip" "$WORK/dos.zip"
tm send-keys -t arc Home Down Enter  # into GAMES, gone now: the way out stays
tm send-keys -t arc Home Enter
wait_for "ADDED.TXT   ....A        5 Bytes"
wait_gone "HIDDEN.SYS"
end_kob

# A DOS-made LZH; F10 there starts the shell where the archive lies.
run_kob "$WORK/dos.lzh"
wait_for "CAFÉ.TXT   ....A        1 Bytes"
wait_for "HIDDEN.SYS   .HSRA        1 Bytes"
wait_for "README.TXT   ...RA        5 Bytes"
tm send-keys -t arc F10
wait_for "RETURN TO DOS ?"
tm send-keys -t arc Enter
wait_for "Type Exit to Return !"
tm send-keys -t arc 'echo "in $(pwd -P)"' Enter
wait_for "in $(cd "$WORK" && pwd -P)"
tm send-keys -t arc exit Enter
wait_for "MOUSE"
end_kob

# A CD image: the primary names, as isoinfo lists them.
printf 'x' >"$WORK/cd/a_long_name.text"
printf 'y' >"$WORK/cd/Readme.txt"
printf 'z' >"$WORK/cd/SUB/inner.dat"
genisoimage -quiet -J -R -o "$WORK/cd.iso" "$WORK/cd"
run_kob "$WORK/cd.iso"
names=$(isoinfo -i "$WORK/cd.iso" -f | grep -v '^/SUB/' | sed 's|^/||; s|;1$||; s|\.$||')
[ "$(echo "$names" | wc -l)" = 3 ] || fail "isoinfo listed: $names"
for n in $names; do wait_for " $n   "; done
end_kob

# 7z and CAB made by their own tools list their members.
printf 'seven' >"$WORK/cd/seven.txt"
(cd "$WORK/cd" && 7zz a -bd -bso0 "$WORK/set.7z" seven.txt SUB >/dev/null)
run_kob "$WORK/set.7z"
wait_for "SEVEN.TXT"
wait_for "SUB   <DIR>"
end_kob
(cd "$WORK/cd" && gcab -c "$WORK/set.cab" seven.txt Readme.txt)
run_kob "$WORK/set.cab"
wait_for "SEVEN.TXT"
wait_for "README.TXT"
end_kob

# A file that is no archive is refused, saying what works.
tm send-keys -t arc "KOB_DRIVE_D='$WORK/host/PLAIN.TXT' '$KOB' C: 2>'$WORK/err'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "MOUSE"
end_kob
grep -qF "ZIP" "$WORK/err" || fail "no message on the refused drive: $(cat "$WORK/err")"
echo "PASS"
