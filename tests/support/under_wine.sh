#!/usr/bin/env bash
# Runs a Windows test program under Wine, as CTest's emulator for the Windows tests.
#   under_wine.sh PROGRAM [ARGS...]
# Now and then, with many programs starting at once, Wine ends one before it has begun:
# status 1 within a few milliseconds, not a line printed. A test program always prints
# before it can fail (its first lines come before any test runs), so an end with nothing
# printed is Wine's, and the program is started again, twice at the most, saying so.
set -uo pipefail
printed=$(mktemp)
trap 'rm -f "$printed"' EXIT
for attempt in 1 2 3; do
  wine "$@" | tee "$printed"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 0 ] || [ -s "$printed" ]; then exit "$status"; fi
  echo "under_wine.sh: Wine ended $(basename "$1") with status $status before it printed" \
    "anything (start $attempt of 3)" >&2
done
exit "$status"
