# The frame of an end-to-end script that runs the binary without a terminal:
# the binary $KOB (the script's first argument), a scratch directory $WORK
# removed at the end, and fail.
KOB=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
