# The name check's beep, heard through SDL's file-writing audio driver (48 kHz
# mono, signed 16 bits): a program under a name other than KOB sounds 100 Hz
# for 10 ms, then, with the residency marker set, ends after its notice with
# no terminal needed. Needs plain.bash's $WORK and fail.

# Runs the program $1 so, with the sound on, into $WORK/audio.raw; $2 names the
# run; more settings for it may follow.
run_name_check() {
  local program=$1 what=$2 status
  shift 2
  rm -f "$WORK/audio.raw"
  set +e
  env -u KOB_SOUND KOB_RESIDENT=69 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" "$@" \
    "$program" </dev/null 2>"$WORK/err" | cat >"$WORK/out"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || fail "$what: ended with status $status: $(cat "$WORK/err")"
  grep -qF "Already load in memory !" "$WORK/out" || fail "$what: no notice: $(cat "$WORK/out")"
}

# The last run wrote one burst of the beep's length and, from the longest run
# of one sign, its pitch.
expect_name_beep() {
  local what=$1
  [ -s "$WORK/audio.raw" ] || fail "$what: no sound was written"
  python3 - "$WORK/audio.raw" <<'EOF' || fail "$what: the beep was wrong"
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
}
