#!/usr/bin/env bash
# kob is linked whole, and still sounds its tones through SDL2: kob-tones
# beside it plays them. Under a name other than KOB it sounds the name
# check's beep (100 Hz, 10 ms) before the notice; SDL's file-writing audio
# driver keeps the samples (48 kHz mono, signed 16 bits).
set -euo pipefail
source "$(dirname "$0")/lib/plain.bash"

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

# Runs kobx as no_terminal.sh does, with the sound on, into $WORK/audio.raw.
run() {
  local status
  rm -f "$WORK/audio.raw"
  set +e
  env -u KOB_SOUND KOB_RESIDENT=69 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" \
    "$WORK/prog/kobx" </dev/null 2>"$WORK/err" | cat >"$WORK/out"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || fail "$1: ended with status $status: $(cat "$WORK/err")"
  grep -qF "Already load in memory !" "$WORK/out" || fail "$1: no notice: $(cat "$WORK/out")"
}

# Without the helper the tone is silent, and the run is as before.
run "without kob-tones"
[ ! -e "$WORK/audio.raw" ] || fail "without kob-tones something opened the sound device"

ln -s "$(dirname "$KOB")/kob-tones" "$WORK/prog/kob-tones"
run "with kob-tones"
[ -s "$WORK/audio.raw" ] || fail "with kob-tones no sound was written"
# One burst: its length, and its pitch from the longest run of one sign.
python3 - "$WORK/audio.raw" <<'EOF' || fail "with kob-tones the beep was wrong"
import array, sys
s = array.array("h", open(sys.argv[1], "rb").read())
sounding = [i for i, v in enumerate(s) if v]
if not sounding:
    sys.exit("only silence")
first, last = sounding[0], sounding[-1]
ms = (last - first + 1) / 48.0
run = longest = 0
for i in range(first, last + 1):
    run = run + 1 if i > first and (s[i] > 0) == (s[i - 1] > 0) else 1
    longest = max(longest, run)
hz = 48000 / (2 * longest)
if not (9 <= ms <= 11 and 90 <= hz <= 110 and len(sounding) == last - first + 1):
    sys.exit(f"a burst of {ms:.1f} ms at {hz:.0f} Hz, {len(sounding)} samples sounding")
EOF
echo "PASS"
