#!/usr/bin/env bash
# Runs a Windows test program under Wine, as CTest's emulator for the Windows tests.
#   under_wine.sh PROGRAM [ARGS...]
# What the program prints goes to files that are copied to this script's own output as
# they grow, until the program has ended. Wine's server may keep a program's output open
# after the program has ended (the handles of a process it keeps), and CTest waits for its
# test's output to close: given to Wine directly, it could keep a test that passed waiting
# until its time ran out.
# Now and then, with many programs starting at once, Wine also ends one before it has
# begun: status 1 within a few milliseconds, not a line printed. A test program always
# prints before it can fail (its first lines come before any test runs), so an end with
# nothing printed is Wine's, and the program is started again, twice at the most, saying so.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for attempt in 1 2 3; do
  : >"$work/out"
  : >"$work/err"
  wine "$@" >"$work/out" 2>"$work/err" </dev/null &
  program=$!
  tail -q -c +1 -s 0.05 -f --pid="$program" "$work/out" &
  out_copy=$!
  tail -q -c +1 -s 0.05 -f --pid="$program" "$work/err" >&2 &
  err_copy=$!
  wait "$program"
  status=$?
  wait "$out_copy" "$err_copy"
  if [ "$status" -eq 0 ] || [ -s "$work/out" ]; then exit "$status"; fi
  echo "under_wine.sh: Wine ended $(basename "$1") with status $status before it printed" \
    "anything (start $attempt of 3)" >&2
done
exit "$status"
