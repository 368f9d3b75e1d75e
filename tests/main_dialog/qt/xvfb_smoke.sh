#!/usr/bin/env bash
# Starts a program on a fresh Xvfb server (tests/support/on_xvfb.sh), waits for its window,
# closes it through the close box's message and expects the program to end with status 0.
# A missing platform plugin or library fails here.
#   xvfb_smoke.sh PROGRAM CLOSER
set -euo pipefail
if [[ -z ${BRENFOLD_SMOKE_DISPLAY:-} ]]; then
  BRENFOLD_SMOKE_DISPLAY=1 exec "$(dirname "$0")/../../support/on_xvfb.sh" "$0" "$@"
fi
program=$1 closer=$2
export QT_QPA_PLATFORM=xcb

"$program" &
pid=$!
if ! "$closer" "$(basename "$program")" 60; then
  kill "$pid"
  wait "$pid" || true
  exit 1
fi
wait "$pid"
