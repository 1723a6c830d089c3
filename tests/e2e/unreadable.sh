#!/usr/bin/env bash
# Failures that must not look like success: a listed file that cannot be
# opened (a link to nothing; a file the user may not read, checked as an
# unprivileged user) says "Access denied" instead of showing an empty page,
# and a key returns to the list; F9 with no printer behind LPT1 says so in
# the dialog instead of paging through the file.
set -euo pipefail

PANE=unread
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree"
ln -s "$WORK/nowhere" "$WORK/tree/BROKEN.TXT"
printf 'secret\n' >"$WORK/tree/LOCKED.TXT"
chmod 000 "$WORK/tree/LOCKED.TXT"
printf 'some text\n' >"$WORK/tree/NOTE.TXT"

# As root every file can be read: the program then runs as nobody.
run_as=""
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || exit 77
  chmod 755 "$WORK" "$WORK/tree"
  run_as="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi

start_shell "$WORK/tree"
tm send-keys -t unread "$run_as env KOB_PRINTER='$WORK/no/such/dir/lpt1' '$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "NOTE.TXT"

# The list: _____ROOT, _____DOWN, BROKEN.TXT, LOCKED.TXT, NOTE.TXT.
tm send-keys -t unread Down
wait_for "No:3 "
tm send-keys -t unread Enter
wait_row 3 "Access denied"
shows "Page:" && fail "the link to nothing showed as an empty page"
tm send-keys -t unread Space
wait_for "NOTE.TXT"
wait_for "No:3 "

tm send-keys -t unread Down
wait_for "No:4 "
tm send-keys -t unread Enter
wait_row 3 "Access denied"
shows "Page:" && fail "the unreadable file showed as an empty page"
tm send-keys -t unread Space
wait_for "NOTE.TXT"

# F9 on NOTE.TXT: the printer is not there.
tm send-keys -t unread Down
wait_for "No:5 "
tm send-keys -t unread F9
wait_for "PRINT NOTE.TXT"
tm send-keys -t unread Enter
wait_for "PRINTER NOT READY !"
shows "Page:" && fail "F9 paged through the file with no printer"
tm send-keys -t unread Escape
wait_gone "PRINTER NOT READY !"
wait_for "NOTE.TXT"
shows "AFTER-MARK" && fail "Esc in the printer message ended the program"
[ ! -e "$WORK/no" ] || fail "something was made for the printer"

tm send-keys -t unread Escape
wait_for "AFTER-MARK status 0"
echo "PASS"
