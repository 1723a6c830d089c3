#!/usr/bin/env bash
# DELETE with KOB_TRASH=on puts the file where the desktop's tools find it:
# trash-list names it and its deletion date, trash-restore brings back its
# bytes and its DOS attributes; two of one name both come back; a file on
# another file system goes to that one's own Trash; where no Trash can take
# it the dialog says so and the file stays; without the setting it is gone.
set -euo pipefail

PANE=trash
source "$(dirname "$0")/lib/session.bash"

command -v trash-list >/dev/null && command -v trash-restore >/dev/null || {
  echo "SKIP: trash-cli is not installed"
  exit 77
}

MOUNT=""
trash_cleanup() {
  if [ -n "$MOUNT" ]; then umount -l "$MOUNT" 2>/dev/null || true; fi
  cleanup
}
trap trash_cleanup EXIT

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data"
mkdir -p "$HOME" "$WORK/tree"
TRASH="$XDG_DATA_HOME/Trash"
start_shell "$WORK/tree" HOME="$HOME" XDG_DATA_HOME="$XDG_DATA_HOME"

# Runs kob in dir with the settings given, deletes the one file there with
# F4 and Enter, and waits for the dialog to close. The caller ends the run.
delete_only_file() {
  local dir=$1 name=$2
  shift 2
  tm send-keys -t trash "cd '$dir' && env $* '$KOB'; echo \"AFTER-MARK status \$?\"" Enter
  wait_for "$name"
  tm send-keys -t trash Down
  wait_for "No:3 "
  tm send-keys -t trash F4
  wait_for "DELETE [$name] ?"
  tm send-keys -t trash Enter
  wait_gone "DELETE [$name] ?"
}
end_run() {
  tm send-keys -t trash Escape
  wait_for "AFTER-MARK status 0"
  tm send-keys -t trash "clear" Enter
  wait_gone "AFTER-MARK"
}
# trash-restore's first offer, taken from standard input, in dir.
restore_first() { (cd "$1" && echo 0 | trash-restore >/dev/null); }
attribute_of() { getfattr --only-values -n user.DOSATTRIB "$1" 2>/dev/null || true; }

# --- Into the home Trash, and back with its bytes and attribute ------------
printf 'first note\n' >"$WORK/tree/NOTE.TXT"
xattrs=no
setfattr -n user.DOSATTRIB -v '"0x22"' "$WORK/tree/NOTE.TXT" 2>/dev/null && xattrs=yes
delete_only_file "$WORK/tree" NOTE.TXT KOB_TRASH=on
wait_disk ! -e "$WORK/tree/NOTE.TXT"
wait_for "Files:  2"
end_run
today=$(date +%Y-%m-%d)
trash-list | grep -qE "^$today [0-9:]{8} $WORK/tree/NOTE.TXT\$" ||
  fail "trash-list does not show the file with its date: $(trash-list)"
test -f "$TRASH/files/NOTE.TXT" || fail "the file is not in the home Trash"

# --- A second file of the same name: both come back ------------------------
printf 'second note\n' >"$WORK/tree/NOTE.TXT"
delete_only_file "$WORK/tree" NOTE.TXT KOB_TRASH=on
wait_disk ! -e "$WORK/tree/NOTE.TXT"
end_run
[ "$(trash-list | grep -c " $WORK/tree/NOTE.TXT\$")" = 2 ] || fail "trash-list does not show both: $(trash-list)"
restore_first "$WORK/tree"
test -f "$WORK/tree/NOTE.TXT" || fail "trash-restore brought nothing back"
mv "$WORK/tree/NOTE.TXT" "$WORK/one"
restore_first "$WORK/tree"
test -f "$WORK/tree/NOTE.TXT" || fail "the second one did not come back"
mv "$WORK/tree/NOTE.TXT" "$WORK/two"
[ "$(cat "$WORK/one" "$WORK/two" | sort | tr '\n' ' ')" = "first note second note " ] ||
  fail "the two came back as: $(cat "$WORK/one" "$WORK/two")"
if [ "$xattrs" = yes ]; then
  for f in "$WORK/one" "$WORK/two"; do
    if grep -q first "$f"; then
      [ "$(attribute_of "$f")" = 0x22 ] || fail "the attribute did not come back: '$(attribute_of "$f")'"
    fi
  done
fi
[ -z "$(trash-list)" ] || fail "the Trash is not empty after both came back: $(trash-list)"

# --- Another file system: its own Trash, never a copy ----------------------
if [ "$(id -u)" -eq 0 ] && mkdir -p "$WORK/mnt" && mount -t tmpfs -o size=4m tmpfs "$WORK/mnt" 2>/dev/null; then
  MOUNT="$WORK/mnt"
  uid=$(id -u)
  printf 'on a stick\n' >"$MOUNT/STICK.TXT"
  inode=$(stat -c %i "$MOUNT/STICK.TXT")
  delete_only_file "$MOUNT" STICK.TXT KOB_TRASH=on
  wait_disk -f "$MOUNT/.Trash-$uid/files/STICK.TXT"
  end_run
  [ "$(stat -c %i "$MOUNT/.Trash-$uid/files/STICK.TXT")" = "$inode" ] || fail "the file was copied, not moved"
  [ "$(stat -c %a "$MOUNT/.Trash-$uid")" = 700 ] || fail "the file system's Trash is not private"
  test ! -e "$TRASH/files/STICK.TXT" || fail "the file went to the home Trash"
  trash-list | grep -qE "^$today [0-9:]{8} $MOUNT/STICK.TXT\$" || fail "trash-list does not show it: $(trash-list)"
  # A shared sticky .Trash is taken first, in the user's own directory of it.
  mkdir -m 1777 "$MOUNT/.Trash"
  printf 'shared\n' >"$MOUNT/SHARED.TXT"
  delete_only_file "$MOUNT" SHARED.TXT KOB_TRASH=on
  wait_disk -f "$MOUNT/.Trash/$uid/files/SHARED.TXT"
  end_run
  restore_first "$MOUNT"
  restore_first "$MOUNT"
  [ "$(cat "$MOUNT/STICK.TXT" "$MOUNT/SHARED.TXT")" = "on a stick"$'\n'"shared" ] ||
    fail "trash-restore did not bring back both from the file system's Trashes"
  [ -z "$(trash-list)" ] || fail "the Trashes are not empty after both came back: $(trash-list)"
else
  echo "note: no tmpfs could be mounted; the other file system is not tried"
fi

# --- No Trash can be made: the dialog says so, the file stays --------------
printf 'kept\n' >"$WORK/tree/KEEP.TXT"
printf 'not a directory\n' >"$WORK/datafile"
delete_only_file "$WORK/tree" KEEP.TXT KOB_TRASH=on XDG_DATA_HOME="$WORK/datafile"
wait_for "NO TRASH HERE: FILE KEPT."
[ "$(cat "$WORK/tree/KEEP.TXT")" = kept ] || fail "the file did not stay"
tm send-keys -t trash Escape
wait_gone "NO TRASH HERE: FILE KEPT."
wait_for "KEEP.TXT"
end_run
test -f "$WORK/tree/KEEP.TXT" || fail "the file is gone"

# --- Without the setting: gone for good, as ever ---------------------------
delete_only_file "$WORK/tree" KEEP.TXT
wait_disk ! -e "$WORK/tree/KEEP.TXT"
end_run
[ -z "$(trash-list)" ] || fail "a file went to the Trash without the setting: $(trash-list)"
echo "PASS"
