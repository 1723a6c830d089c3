#!/usr/bin/env bash
# A COPY onto a hard-disk image ended by each of the ending signals: the
# image is left sound, as fsck.fat sees it, with no partial file and no
# clusters lost, whether the signal came before, during or after the copy.
set -euo pipefail

for tool in mkfs.fat fsck.fat mdir; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

PANE=fs
source "$(dirname "$0")/lib/session.bash"
export MTOOLS_SKIP_CHECK=1

mkdir -p "$WORK/host"
# A big file, so that the signal may come while it is written.
head -c 80000000 /dev/zero >"$WORK/host/BIG.BIN"
truncate -s 256M "$WORK/hd.img"
python3 - "$WORK/hd.img" <<'PY'
import struct, sys
sectors = 256 * 2048
mbr = bytearray(512)
mbr[446:462] = bytes([0x80, 1, 1, 0, 0x06, 0xFE, 0xFF, 0xFF]) + struct.pack("<II", 63, sectors - 63)
mbr[510:512] = b"\x55\xaa"
with open(sys.argv[1], "r+b") as f:
    f.write(mbr)
PY
mkfs.fat -F 16 --offset 63 -h 63 "$WORK/hd.img" $(((256 * 2048 - 63) / 2)) >/dev/null
PART="$WORK/hd.img@@32256"

start_shell "$WORK/host" KOB_DRIVE_C="$WORK/host" KOB_DRIVE_D="$WORK/hd.img"
shell_pid=$(tm display -p -t fs '#{pane_pid}')

for sig in INT TERM HUP QUIT; do
  tm send-keys -t fs "'$KOB' C:; echo \"AFTER-MARK\"" Enter
  wait_for "BIG.BIN"
  tm send-keys -t fs Home
  wait_for "No:1 "
  tm send-keys -t fs F7
  wait_for "COPY [BIG.BIN] ?"
  tm send-keys -t fs Enter
  wait_for "* * WHERE * *"
  tm send-keys -t fs -l 'D:\'
  kob_pid=$(pgrep -P "$shell_pid" -n)
  tm send-keys -t fs Enter
  sleep 0.05
  kill -s "$sig" "$kob_pid" 2>/dev/null || true
  # It ends, or it carries on (a signal it takes as DOS would): then it is left.
  for _ in $(seq 1 200); do kill -0 "$kob_pid" 2>/dev/null || break; shows "file(s) copied" && break; sleep 0.05; done
  if kill -0 "$kob_pid" 2>/dev/null; then
    wait_gone "file(s) copied"
    tm send-keys -t fs Escape
  fi
  wait_for "AFTER-MARK"
  tm send-keys -t fs clear Enter
  wait_gone "AFTER-MARK"
  dd if="$WORK/hd.img" of="$WORK/part.img" bs=512 skip=63 status=none
  fsck.fat -n "$WORK/part.img" >"$WORK/fsck.out" 2>&1 || fail "fsck.fat after SIG$sig: $(cat "$WORK/fsck.out")"
  listed=$(mdir -a -i "$PART" ::/ | grep '^BIG ' || true)
  if [ -n "$listed" ]; then
    # Copied before the signal came: whole, then gone again for the next round.
    echo "$listed" | grep -q " 80000000 " || fail "a partial BIG.BIN after SIG$sig: $listed"
    mdel -i "$PART" ::BIG.BIN
  fi
done
echo "PASS"
