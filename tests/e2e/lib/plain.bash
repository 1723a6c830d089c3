# The frame of an end-to-end script that runs the binary without a terminal:
# the binary $KOB (the script's first argument), a scratch directory $WORK
# removed at the end, and fail. $WORK's name has no dot: the program's name
# check reads its DOS path only up to the first dot.
KOB=$(realpath "$1")
WORK=$(mktemp -d -t kob-e2e-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
