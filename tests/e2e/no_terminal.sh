#!/usr/bin/env bash
# The start-up steps before the screen is set up need no terminal: with
# standard output a pipe, the refusal, the notice and the unknown word end
# as they would on a terminal; only a start that sets up the screen says on
# standard error that it needs one.
set -euo pipefail
source "$(dirname "$0")/lib/plain.bash"
cd "$WORK"

# marker, word, expected status ("0" or "non-zero"), standard output, a piece of standard error
check() {
  local marker=$1 word=$2 want=$3 out=$4 err=$5 status
  set +e
  KOB_RESIDENT=$marker KOB_SOUND=off "$KOB" $word </dev/null 2>"$WORK/err" | cat >"$WORK/out"
  status=${PIPESTATUS[0]}
  set -e
  local what="marker '$marker' word '$word'"
  if [ "$want" = 0 ]; then
    [ "$status" -eq 0 ] || fail "$what ended with status $status: $(cat "$WORK/err")"
  else
    [ "$status" -ne 0 ] || fail "$what ended with status 0"
  fi
  [ "$(cat "$WORK/out"; echo .)" = "$(printf '%b' "$out"; echo .)" ] || fail "$what wrote: $(od -c "$WORK/out")"
  if [ -z "$err" ]; then
    [ ! -s "$WORK/err" ] || fail "$what wrote to standard error: $(cat "$WORK/err")"
  else
    grep -qF -- "$err" "$WORK/err" || fail "$what said nothing of '$err': $(cat "$WORK/err")"
  fi
}

check 69 "" 0 '\nKOB Version 3.0\nAlready load in memory !\nA> EXIT <ENTER>\n' ""
check 0 RWTX 0 'KOB 3.0 directory panel and command shell\a' ""
check 0 XYZ 0 '' ""
check 0 "" non-zero '' "must be a terminal"
check 0 ON non-zero '' "must be a terminal"

# The window asked for where there is no display: SDL would fall back to a
# driver that shows nothing, and the run would wait unseen for keys that can
# never come. It must end at once and say why. (Where the fonts are missing
# the window cannot open anyway; a console the kernel lets SDL draw on is a
# display.)
fonts=/usr/share/consolefonts
if [ -e "$fonts/default8x16.psf.gz" ] && [ -e "$fonts/Uni2-VGA8.psf.gz" ] && [ ! -e /dev/dri ]; then
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER KOB_DISPLAY=window KOB_SOUND=off \
    timeout 20 "$KOB" </dev/null >"$WORK/out" 2>"$WORK/err"
  status=$?
  set -e
  [ "$status" -ne 124 ] || fail "the window without a display waited unseen"
  [ "$status" -ne 0 ] || fail "the window without a display ended with status 0"
  grep -qF "no display" "$WORK/err" || fail "the window without a display said: $(cat "$WORK/err")"
fi
echo "PASS"
