#!/usr/bin/env bash
# COPY with patterns, as a DOS user types them: a batch file copies *.TXT to
# another drive, into a directory and through *.OLD, and a pattern that
# matches nothing; F7 copies one file through *.BAK. The hidden file is never
# copied, and the screen shows what DOS shows.
set -euo pipefail

PANE=wild
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree/OUT" "$WORK/d"
printf 'alpha\r\n' >"$WORK/tree/A.TXT"
printf 'bravo\r\n' >"$WORK/tree/B.TXT"
printf 'hidden\r\n' >"$WORK/tree/.H.TXT"
printf 'COPY *.TXT D:\\\r\nCOPY *.TXT OUT\r\nCOPY *.TXT *.OLD\r\nCOPY *.XYZ D:\\\r\n' >"$WORK/tree/GO.BAT"

start_shell "$WORK/tree" KOB_DRIVE_C="$WORK" KOB_DRIVE_D="$WORK/d"
tm send-keys -t wild "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "GO.BAT"

# The list: _____ROOT, _____DOWN, A.TXT, B.TXT, GO.BAT, H~1.TXT, OUT.
tm send-keys -t wild Home Down Down Down Down
wait_for "No:5 "
tm send-keys -t wild Enter
wait_for "<ENTER> EXECUTE"
tm send-keys -t wild Enter
wait_for "0 file(s) copied"
expected=$(printf '%s\n' "A.TXT" "B.TXT" "        2 file(s) copied" "A.TXT" "B.TXT" "        2 file(s) copied" \
  "A.TXT" "B.TXT" "        2 file(s) copied" "File not found - *.XYZ" "        0 file(s) copied")
got=$(screen | grep -v '^ *$' | tail -n 11)
[ "$got" = "$expected" ] || fail "the batch file's COPY said: $got"
[ "$(ls -A "$WORK/d")" = "$(printf 'A.TXT\nB.TXT')" ] || fail "drive D: got: $(ls -A "$WORK/d")"
[ "$(ls -A "$WORK/tree/OUT")" = "$(printf 'A.TXT\nB.TXT')" ] || fail "OUT got: $(ls -A "$WORK/tree/OUT")"
cmp -s "$WORK/tree/B.TXT" "$WORK/tree/B.OLD" || fail "B.OLD differs from B.TXT"
cmp -s "$WORK/tree/A.TXT" "$WORK/d/A.TXT" || fail "D:\\A.TXT differs from A.TXT"
tm send-keys -t wild Space
wait_for "MOUSE"
wait_for "B.OLD"

# Now: _____ROOT, _____DOWN, A.OLD, A.TXT, B.OLD, ...; F7 on A.TXT to *.BAK.
tm send-keys -t wild Home Down Down Down
wait_for "No:4 "
tm send-keys -t wild F7
wait_for "COPY [A.TXT] ?"
tm send-keys -t wild Enter
wait_for "* * WHERE * *"
tm send-keys -t wild -l '*.BAK'
tm send-keys -t wild Enter
wait_for "        1 file(s) copied"
wait_disk -f "$WORK/tree/A.BAK"
cmp -s "$WORK/tree/A.TXT" "$WORK/tree/A.BAK" || fail "A.BAK differs from A.TXT"
wait_for "A.BAK"

tm send-keys -t wild Escape
wait_for "AFTER-MARK status 0"
for f in "$WORK/d/.H.TXT" "$WORK/d/H~1.TXT" "$WORK/tree/OUT/.H.TXT" "$WORK/tree/H~1.OLD" "$WORK/tree/.H.OLD"; do
  [ ! -e "$f" ] || fail "the hidden file was copied to $f"
done
ls -A "$WORK/tree" | grep -q '^\.kob-copy' && fail "a temporary copy stayed"
echo PASS
