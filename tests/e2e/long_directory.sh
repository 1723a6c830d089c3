#!/usr/bin/env bash
# A directory of 5,000 files: every entry can be reached with PgDn and End,
# and a directory made there with F5 shows in the list.
set -euo pipefail

PANE=long
source "$(dirname "$0")/lib/session.bash"

mkdir -p "$WORK/tree"
(cd "$WORK/tree" && seq -f 'F%04g.TXT' 1 5000 | xargs touch)

start_shell "$WORK/tree"
tm send-keys -t long "'$KOB'; echo \"AFTER-MARK status \$?\"" Enter
wait_for "F0017.TXT"
tm send-keys -t long Down
wait_for "Files:5002"  # the two special entries and the files

# 250 pages on, ten keys at a time (the keyboard buffer holds 15): the last
# page holds entries 5001 and 5002 and selects the last.
for batch in $(seq 1 25); do
  tm send-keys -t long PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn
  if [ "$batch" -lt 25 ]; then wait_for "No:$((batch * 200 + 1)) "; fi
done
wait_for "No:5002 "
wait_for "F5000.TXT"
tm send-keys -t long Home End
wait_for "No:5002 "

# F5: the new directory is listed and can be selected.
tm send-keys -t long F5
wait_for "MAKE DIR ?"
tm send-keys -t long Enter
wait_for "* * New name * *"
tm send-keys -t long -l "ZZNEW"
tm send-keys -t long Enter
wait_disk -d "$WORK/tree/ZZNEW"
wait_for "Files:5003"
wait_for "ZZNEW"
tm send-keys -t long End
wait_for "No:5003 "

tm send-keys -t long Escape
wait_for "AFTER-MARK status 0"
echo "PASS"
