# Removes a scratch directory once nothing writes into it any more: processes
# of a killed session may still be saving a last file (a shell's history) for
# a moment. Cleaning up never decides a test.
remove_scratch() {
  local dir=$1
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$dir" 2>/dev/null && return 0
    sleep 0.1
  done
  return 0
}
