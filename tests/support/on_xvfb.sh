#!/usr/bin/env bash
# Runs a command with a fresh Xvfb server as its display: a window program under test, or a
# Wine program, which Wine needs to make windows. Tests running side by side each have
# their own; the server ends with the command.
#   on_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb picks a free display itself and names it on the pipe, so that tests running side
# by side never race for one.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" &
server=$!
read -r -t 30 number <"$work/display"
export DISPLAY=":$number"
"$@"
