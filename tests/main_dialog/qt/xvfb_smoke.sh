#!/usr/bin/env bash
# Starts a program on a fresh Xvfb server, waits for its window, closes it through the
# close box's message and expects the program to end with status 0. A missing platform
# plugin or library fails here.
#   xvfb_smoke.sh PROGRAM CLOSER
set -euo pipefail
program=$1 closer=$2
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb picks a free display itself and names it on the pipe, so that tests running side
# by side never race for one.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" &
server=$!
read -r -t 30 number <"$work/display"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb

"$program" &
pid=$!
if ! "$closer" "$(basename "$program")" 60; then
  kill "$pid"
  wait "$pid" || true
  exit 1
fi
wait "$pid"
