#!/usr/bin/env bash
# scripts/kob asks for packages and a build only when something changed since
# it last found all current: in a copy of it, with stand-ins for the checks
# that count their calls, a second start runs the program at once, and a
# changed, added or deleted file of the tree makes it check again.
set -euo pipefail
source "$(dirname "$0")/lib/plain.bash"

top="$WORK/clone"
mkdir -p "$top/scripts" "$top/src"
cp "$(dirname "$0")/../../scripts/kob" "$top/scripts/kob"
printf '#!/bin/sh\necho deps >>"%s/calls"\n' "$WORK" >"$top/scripts/ensure-deps"
printf '#!/bin/sh\necho build >>"%s/calls"\nmkdir -p "%s/build"\nprintf "#!/bin/sh\\necho ran \\"\\$@\\"\\n" >"%s/build/kob"\nchmod +x "%s/build/kob"\n' \
  "$WORK" "$top" "$top" "$top" >"$top/scripts/build"
chmod +x "$top/scripts/"*
echo one >"$top/src/a.cpp"

start() {
  : >"$WORK/calls"
  out=$("$top/scripts/kob" --version 2>/dev/null </dev/null)
  [ "$out" = "ran --version" ] || fail "the program did not run with its words: $out"
}
checked() { [ "$(tr '\n' ' ' <"$WORK/calls")" = "deps build " ] || fail "$1: no check ($(cat "$WORK/calls"))"; }
at_once() { [ ! -s "$WORK/calls" ] || fail "$1: checked again ($(cat "$WORK/calls"))"; }

start; checked "the first start"
start; at_once "a start with nothing changed"
sleep 0.01
touch "$top/src/a.cpp"
start; checked "after a change"
start; at_once "after the change was checked"
sleep 0.01
rm "$top/src/a.cpp"
start; checked "after a file was deleted"
sleep 0.01
echo two >"$top/src/b.cpp"
start; checked "after a file was added"
rm "$top/build/kob"
start; checked "without the program"

# A failed build leaves no stamp: the next start checks again.
printf '#!/bin/sh\necho build >>"%s/calls"\nexit 3\n' "$WORK" >"$top/scripts/build"
touch "$top/src/b.cpp"
: >"$WORK/calls"
if "$top/scripts/kob" --version >/dev/null 2>&1 </dev/null; then fail "a failed build started the program"; fi
ls "$top/build"/.kob-checking.* >/dev/null 2>&1 && fail "a stamp in the making was left behind"
: >"$WORK/calls"
"$top/scripts/kob" --version >/dev/null 2>&1 </dev/null || true
[ -s "$WORK/calls" ] || fail "after a failed build the next start did not check"
echo "PASS"
