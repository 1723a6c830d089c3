#!/usr/bin/env bash
# Floppy and hard-disk images as drives: the list is what mtools lists, and
# each command's effect is what mtools then shows, with fsck.fat finding
# nothing to mend after any of them. A FAT32 image is refused by name.
set -euo pipefail

for tool in mkfs.fat fsck.fat mdir mcopy mattrib; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

PANE=fat
source "$(dirname "$0")/lib/session.bash"
export MTOOLS_SKIP_CHECK=1

FD="$WORK/floppy.img"
SMALL="$WORK/small.img"
HD="$WORK/hd.img"
mkdir -p "$WORK/host"
printf 'hello, disk\r\n' >"$WORK/small.txt"
head -c 30000 /dev/urandom >"$WORK/host/PLAIN.BIN"
mkfs.fat -C -n FLOPPY "$FD" 1440 >/dev/null
mcopy -i "$FD" "$WORK/small.txt" "::Long File Name.txt"
mcopy -i "$FD" "$WORK/small.txt" ::HIDDEN.TXT
mcopy -i "$FD" "$WORK/small.txt" ::SYSTEM.SYS
mcopy -i "$FD" "$WORK/small.txt" ::READONLY.TXT
mattrib -i "$FD" +h ::HIDDEN.TXT
mattrib -i "$FD" +s ::SYSTEM.SYS
mattrib -i "$FD" +r ::READONLY.TXT
mmd -i "$FD" ::GAMES
mkfs.fat -C "$SMALL" 360 >/dev/null
# A hard disk: an MBR with one FAT16 partition from sector 63.
truncate -s 16M "$HD"
python3 - "$HD" <<'PY'
import struct, sys
mbr = bytearray(512)
mbr[446:462] = bytes([0x80, 1, 1, 0, 0x06, 0xFE, 0xFF, 0xFF]) + struct.pack("<II", 63, 32768 - 63)
mbr[510:512] = b"\x55\xaa"
with open(sys.argv[1], "r+b") as f:
    f.write(mbr)
PY
mkfs.fat -F 16 --offset 63 -h 63 "$HD" $(((32768 - 63) / 2)) >/dev/null
mcopy -i "$HD@@32256" "$WORK/small.txt" ::DISK.TXT
mkfs.fat -C -F 32 "$WORK/big32.img" 40000 >/dev/null

sound() {  # fsck.fat finds nothing on the image
  fsck.fat -n "$1" >"$WORK/fsck.out" 2>&1 || { cat "$WORK/fsck.out" >&2; fail "fsck.fat found faults after $2"; }
}
# The attribute text the list shows for a file's mattrib letters: .HSRA.
attr_text() {
  local l=$1
  printf '.%s%s%s%s' "$([[ $l == *H* ]] && echo H || echo .)" "$([[ $l == *S* ]] && echo S || echo .)" \
    "$([[ $l == *R* ]] && echo R || echo .)" "$([[ $l == *A* ]] && echo A || echo .)"
}
letters() { mattrib -i "$FD" "$1" | sed 's/::.*//; s/ //g'; }

start_shell "$WORK/host" KOB_DRIVE_A="$FD" KOB_DRIVE_B="$SMALL" KOB_DRIVE_C="$WORK/host" KOB_DRIVE_D="$HD" \
  KOB_DRIVE_E="$WORK/big32.img"
tm send-keys -t fat "'$KOB' A: 2>'$WORK/stderr'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "MOUSE"
grep -qF "E: $WORK/big32.img: FAT32 is not supported" "$WORK/stderr" || fail "no FAT32 refusal: $(cat "$WORK/stderr")"

# The list: names, sizes and attributes as mtools has them; the label is no file.
wait_for "LONGFI~1.TXT   $(attr_text "$(letters '::/Long File Name.txt')")       13 Bytes"
wait_for "HIDDEN.TXT   $(attr_text "$(letters ::HIDDEN.TXT)")       13 Bytes"
wait_for "SYSTEM.SYS   $(attr_text "$(letters ::SYSTEM.SYS)")       13 Bytes"
wait_for "READONLY.TXT   $(attr_text "$(letters ::READONLY.TXT)")       13 Bytes"
wait_for "GAMES   <DIR>"
hides "FLOPPY" || fail "the volume label is listed as a file"
# The title names the entry as DOS names a drive, by the image's path and its long name.
title_is() { [ "$(flag pane_title)" = "$1" ]; }
tm send-keys -t fat Home
wait_for "No:1 "
wait_until "the title never showed the long name: $(flag pane_title)" title_is "$(realpath "$FD"):\\Long File Name.txt"
# Enter views it, read from its clusters.
tm send-keys -t fat Enter
wait_for "hello, disk"
tm send-keys -t fat Space
wait_for "MOUSE"

# MKDIR: the directory holds . and ..
tm send-keys -t fat F5
wait_for "MAKE DIR ?"
tm send-keys -t fat Enter
wait_for "* * New name * *"
tm send-keys -t fat -l "TOOLS"
tm send-keys -t fat Enter
wait_for "TOOLS   <DIR>"
sound "$FD" MKDIR
mdir -a -i "$FD" ::/TOOLS | grep -q '^\.\.  *<DIR>' || fail "TOOLS holds no .."

# RENAME: the long name goes with the old short name.
tm send-keys -t fat Home
wait_for "No:1 "
tm send-keys -t fat F3
wait_for "RENAME [LONGFI~1.TXT] ?"
tm send-keys -t fat Enter
wait_for "* * New name * *"
tm send-keys -t fat -l "SHORT.TXT"
tm send-keys -t fat Enter
wait_for "SHORT.TXT"
sound "$FD" RENAME
mdir -a -i "$FD" ::/ | grep -q '^SHORT    TXT' || fail "mtools does not see SHORT.TXT"
! mdir -a -i "$FD" ::/ | grep -q 'Long File Name' || fail "the long name outlived the rename"

# DELETE gives its cluster back.
free_before=$(mdir -i "$FD" ::/ | sed -n 's/ *\([0-9 ]*\) bytes free/\1/p' | tr -d ' ')
tm send-keys -t fat Home
wait_for "No:1 "
tm send-keys -t fat F4
wait_for "DELETE [SHORT.TXT] ?"
tm send-keys -t fat Enter
wait_gone "SHORT.TXT"
sound "$FD" DELETE
free_after=$(mdir -i "$FD" ::/ | sed -n 's/ *\([0-9 ]*\) bytes free/\1/p' | tr -d ' ')
[ "$free_after" = $((free_before + 512)) ] || fail "DELETE freed $((free_after - free_before)) bytes, not 512"

# RMDIR of the empty TOOLS, the last entry.
tm send-keys -t fat End
wait_for "No:5 "
tm send-keys -t fat F6
wait_for "DELETE [TOOLS] ?"
tm send-keys -t fat Enter
wait_gone "TOOLS"
sound "$FD" RMDIR
! mdir -a -i "$FD" ::/ | grep -q '^TOOLS' || fail "TOOLS is still on the disk"

# The CTRL set: PROTECT, HIDE, the date and time editor, SAVE DIR.
tm send-keys -t fat Home
wait_for "No:1 "
tm send-keys -t fat M-c
wait_for "F3  HIDE"
tm send-keys -t fat F5
wait_for "HIDDEN.TXT   .H.RA"
tm send-keys -t fat Home Down
wait_for "No:2 "
tm send-keys -t fat F3
wait_for "SYSTEM.SYS   .HS.A"
sound "$FD" "PROTECT and HIDE"
[ "$(letters ::HIDDEN.TXT)" = AHR ] || fail "PROTECT gave HIDDEN.TXT $(letters ::HIDDEN.TXT)"
[ "$(letters ::SYSTEM.SYS)" = ASH ] || fail "HIDE gave SYSTEM.SYS $(letters ::SYSTEM.SYS)"
tm send-keys -t fat Home Down
wait_for "No:2 "
tm send-keys -t fat F10
wait_for "<ENTER> Change."
tm send-keys -t fat Enter
for field in 3 4 2001 5 6 8; do
  tm send-keys -t fat -l "$field"
  tm send-keys -t fat Enter
done
wait_gone "<ENTER> Change."
sound "$FD" "DATE/TIME"
mdir -a -i "$FD" ::/ | grep -q '^SYSTEM   SYS .* 2001-04-03   5:06' || fail "the date editor's time is not on the disk: $(mdir -a -i "$FD" ::/)"
tm send-keys -t fat F9
wait_for "CREATE List.dir ?"
tm send-keys -t fat Enter
wait_for "LIST.DIR"
sound "$FD" "SAVE DIR"
mtype -i "$FD" ::/LIST.DIR | grep -q 'READONLY.TXT' || fail "LIST.DIR lacks READONLY.TXT"
mtype -i "$FD" ::/LIST.DIR | grep -q 'FILES:' || fail "LIST.DIR is not whole"
tm send-keys -t fat M-c
wait_for "F3  RENAME"

# F8 DISK: the 1.44 MB floppy's own figures.
tm send-keys -t fat F8
wait_for "sectors per cluster:     1"
wait_for "FAT ID byte        :    F0"
wait_for "number of clusters :  2847"
tm send-keys -t fat Escape
wait_for "MOUSE"
tm send-keys -t fat Escape
wait_for "AFTER-MARK status 0"
tm send-keys -t fat clear Enter
wait_gone "AFTER-MARK"

# COPY in from the host: identical bytes, the A bit, today's date.
tm send-keys -t fat "'$KOB' C:; echo \"AFTER-MARK status \$?\"" Enter
wait_for "PLAIN.BIN"
tm send-keys -t fat Home
wait_for "No:1 "
tm send-keys -t fat F7
wait_for "COPY [PLAIN.BIN] ?"
tm send-keys -t fat Enter
wait_for "* * WHERE * *"
tm send-keys -t fat -l 'A:\GAMES'
tm send-keys -t fat Enter
wait_for "1 file(s) copied"
sound "$FD" "COPY in"
mtype -i "$FD" ::/GAMES/PLAIN.BIN | cmp - "$WORK/host/PLAIN.BIN" || fail "the copy in differs"
[ "$(letters ::/GAMES/PLAIN.BIN)" = A ] || fail "the copy has attributes $(letters ::/GAMES/PLAIN.BIN), not A"
mdir -i "$FD" ::/GAMES | grep -q "^PLAIN    BIN.*$(date +%Y-%m-%d)" || fail "the copy has not today's date"
wait_gone "1 file(s) copied"

# COPY larger than the free space of the 360 KB floppy: nothing left behind.
head -c 500000 /dev/urandom >"$WORK/host/HUGE.BIN"
tm send-keys -t fat Escape
wait_for "AFTER-MARK status 0"
tm send-keys -t fat clear Enter
wait_gone "AFTER-MARK"
tm send-keys -t fat "'$KOB' C:; echo \"AFTER-MARK status \$?\"" Enter
wait_for "HUGE.BIN"
tm send-keys -t fat Home
wait_for "No:1 "
tm send-keys -t fat F7
wait_for "COPY [HUGE.BIN] ?"
tm send-keys -t fat Enter
wait_for "* * WHERE * *"
tm send-keys -t fat -l 'B:\'
tm send-keys -t fat Enter
wait_for "0 file(s) copied"
sound "$SMALL" "a COPY too large"
! mdir -a -i "$SMALL" ::/ | grep -q HUGE || fail "a partial HUGE.BIN was left on the floppy"
mdir -i "$SMALL" ::/ | grep -q "362 496 bytes free" || fail "the failed copy kept clusters: $(mdir -i "$SMALL" ::/ | tail -1)"
tm send-keys -t fat Escape
wait_for "AFTER-MARK status 0"
tm send-keys -t fat clear Enter
wait_gone "AFTER-MARK"

# The hard disk's partition lists, and F8 shows its figures.
tm send-keys -t fat "'$KOB' D:; echo \"AFTER-MARK status \$?\"" Enter
wait_for "DISK.TXT   ....A       13 Bytes"
tm send-keys -t fat F8
wait_for "FAT ID byte        :    F8"
tm send-keys -t fat Escape
wait_for "MOUSE"
# COPY out to the host: the same bytes.
tm send-keys -t fat Home
wait_for "No:1 "
tm send-keys -t fat F7
wait_for "COPY [DISK.TXT] ?"
tm send-keys -t fat Enter
wait_for "* * WHERE * *"
tm send-keys -t fat -l 'C:\'
tm send-keys -t fat Enter
wait_for "1 file(s) copied"
wait_disk -f "$WORK/host/DISK.TXT"
cmp "$WORK/host/DISK.TXT" "$WORK/small.txt" || fail "the copy out differs"
wait_gone "1 file(s) copied"
# F10 starts the shell in the directory that holds the image.
tm send-keys -t fat F10
wait_for "RETURN TO DOS ?"
tm send-keys -t fat Enter
wait_for "Type Exit to Return !"
tm send-keys -t fat 'echo "in $(pwd -P)"' Enter
wait_for "in $(cd "$WORK" && pwd -P)"
tm send-keys -t fat exit Enter
wait_for "MOUSE"
tm send-keys -t fat Escape
wait_for "AFTER-MARK status 0"

echo "PASS"
