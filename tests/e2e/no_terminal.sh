#!/usr/bin/env bash
# The start-up steps before the screen is set up need no terminal: with
# standard output a pipe, the refusal, the notice and the unknown word end
# as they would on a terminal; only a start that sets up the screen says on
# standard error that it needs one.
set -euo pipefail
KOB=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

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
echo "PASS"
