#!/usr/bin/env bash
# `cmake --install` of the build the binary came from puts kob in bin, its
# helpers kob-window and kob-tones in libexec/kob, all three stripped, its
# manual in share/man/man1 and its desktop entry with its icon in share; the
# installed program answers and finds its tone helper there, kob-window finds
# the kob it stands for, the manual renders without a single warning and the
# desktop entry passes desktop-file-validate.
set -euo pipefail
source "$(dirname "$0")/lib/plain.bash"
source "$(dirname "$0")/lib/name_beep.bash"
command -v groff >/dev/null || exit 77

cmake --install "$(dirname "$KOB")" --prefix "$WORK/usr" >/dev/null
[ -x "$WORK/usr/bin/kob" ] || fail "no bin/kob"
[ "$("$WORK/usr/bin/kob" --version)" = "KOB 3.0" ] || fail "the installed kob does not answer --version"
for helper in kob-window kob-tones; do
  [ -x "$WORK/usr/libexec/kob/$helper" ] || fail "no libexec/kob/$helper"
done
for program in bin/kob libexec/kob/kob-window libexec/kob/kob-tones; do
  ! readelf -S "$WORK/usr/$program" | grep -qE '\.symtab|\.debug_' || fail "$program is installed with its symbols"
done
entry="$WORK/usr/share/applications/kob.desktop"
[ -f "$entry" ] || fail "no share/applications/kob.desktop"
[ -f "$WORK/usr/share/icons/hicolor/scalable/apps/kob.svg" ] || fail "no icon"
grep -qx "Icon=kob" "$entry" || fail "the desktop entry names no icon"
command -v desktop-file-validate >/dev/null || fail "no desktop-file-validate (scripts/ensure-deps test installs it)"
problems=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $problems"
[ -z "$problems" ] || fail "desktop-file-validate: $problems"
# Under another name, in bin beside kob, it beeps through the installed kob-tones.
cp "$WORK/usr/bin/kob" "$WORK/usr/bin/kobx"
run_name_check "$WORK/usr/bin/kobx" "the installed kob"
expect_name_beep "the installed kob"
rm "$WORK/usr/bin/kobx"
# kob-window is the kob in bin to the name check: silent as that kob is.
run_name_check "$WORK/usr/bin/kob" "the installed kob"
[ ! -e "$WORK/audio.raw" ] || fail "the installed kob under its own name beeped"
run_name_check "$WORK/usr/libexec/kob/kob-window" "the installed kob-window"
[ ! -e "$WORK/audio.raw" ] || fail "the installed kob-window took a name of its own"
page="$WORK/usr/share/man/man1/kob.1"
[ -f "$page" ] || fail "no share/man/man1/kob.1"

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "the manual has warnings: $warnings"
text=$(groff -man -Tutf8 -P-cbou -rLL=80n "$page" 2>/dev/null)  # plain text, no emphasis
for part in "kob - full-screen file manager" "KEYS" "ENVIRONMENT" "FILES" "KOB_DRIVE_A" "Alt+R or Ctrl+Right" \
  "the left column of the screen" "set -sg escape-time 10"; do
  grep -qF -- "$part" <<<"$text" || fail "the manual lacks: $part"
done
echo "PASS"
