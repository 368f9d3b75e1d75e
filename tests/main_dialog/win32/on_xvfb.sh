#!/usr/bin/env bash
# Runs a command (a Wine program) with a fresh Xvfb server as its display, which Wine needs
# to make windows; tests running side by side each have their own.
#   on_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" &
server=$!
read -r -t 30 number <"$work/display"
export DISPLAY=":$number"
"$@"
