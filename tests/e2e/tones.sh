#!/usr/bin/env bash
# kob is linked whole, and still sounds its tones through SDL2: kob-tones
# beside it plays them. Under a name other than KOB it sounds the name
# check's beep before the notice.
set -euo pipefail
source "$(dirname "$0")/lib/plain.bash"
source "$(dirname "$0")/lib/name_beep.bash"

# Linked whole: file names the kind; without file, ldd finds nothing to load.
if command -v file >/dev/null; then
  kind=$(file -L "$KOB")
  grep -q "static-pie linked" <<<"$kind" || fail "kob is not linked whole: $kind"
else
  kind=$(ldd "$KOB" 2>&1 || true)
  grep -qE "statically linked|not a dynamic executable" <<<"$kind" || fail "kob is not linked whole: $kind"
fi

mkdir "$WORK/prog"
cp "$KOB" "$WORK/prog/kobx"
cd "$WORK"

# Without the helper the tone is silent, and the run is as before.
run_name_check "$WORK/prog/kobx" "without kob-tones"
[ ! -e "$WORK/audio.raw" ] || fail "without kob-tones something opened the sound device"

ln -s "$(dirname "$KOB")/kob-tones" "$WORK/prog/kob-tones"
run_name_check "$WORK/prog/kobx" "with kob-tones"
expect_name_beep "with kob-tones"

# Asked for the window, kob hands itself over to kob-window, which sounds the
# same beep itself: the name it checks is still kob's own (kobx), not that of
# the kob beside kob-window. (The window needs its fonts to open.)
fonts=/usr/share/consolefonts
if [ -e "$fonts/default8x16.psf.gz" ] && [ -e "$fonts/Uni2-VGA8.psf.gz" ]; then
  ln -s "$(dirname "$KOB")/kob-window" "$WORK/prog/kob-window"
  run_name_check "$WORK/prog/kobx" "in the window" KOB_DISPLAY=window SDL_VIDEODRIVER=offscreen
  expect_name_beep "in the window"
fi
# A helper that takes the tone and stops answering holds kob no longer than
# the tone and a margin (a generous bound, not a speed figure), and is ended.
rm "$WORK/prog/kob-tones"
printf '#!/bin/sh\necho $$ >"%s/helper.pid"\nhead -c 8 >/dev/null\nkill -STOP $$\n' "$WORK" >"$WORK/prog/kob-tones"
chmod +x "$WORK/prog/kob-tones"
started=$(date +%s%N)
run_name_check "$WORK/prog/kobx" "with a stopped kob-tones" timeout 20
took_ms=$((($(date +%s%N) - started) / 1000000))
[ "$took_ms" -lt 5000 ] || fail "a stopped kob-tones held kob for $took_ms ms"
! kill -0 "$(cat "$WORK/helper.pid")" 2>/dev/null || fail "the stopped kob-tones was left running"
echo "PASS"
