#!/usr/bin/env bash
# `cmake --install` of the build the binary came from puts kob in bin and its
# manual in share/man/man1; the installed program answers, and the manual
# renders without a single warning.
set -euo pipefail
source "$(dirname "$0")/lib/plain.bash"
command -v groff >/dev/null || exit 77

cmake --install "$(dirname "$KOB")" --prefix "$WORK/usr" >/dev/null
[ -x "$WORK/usr/bin/kob" ] || fail "no bin/kob"
[ "$("$WORK/usr/bin/kob" --version)" = "KOB 3.0" ] || fail "the installed kob does not answer --version"
page="$WORK/usr/share/man/man1/kob.1"
[ -f "$page" ] || fail "no share/man/man1/kob.1"

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "the manual has warnings: $warnings"
text=$(groff -man -Tutf8 -P-cbou -rLL=80n "$page" 2>/dev/null)  # plain text, no emphasis
for part in "kob - full-screen file manager" "KEYS" "ENVIRONMENT" "FILES" "KOB_DRIVE_A" "Alt+R or Ctrl+Right"; do
  grep -qF -- "$part" <<<"$text" || fail "the manual lacks: $part"
done
echo "PASS"
