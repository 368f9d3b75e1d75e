#!/usr/bin/env bash
# A window program that cannot open its window — no display set, a display with no server
# behind it, a platform plugin that is not there — says in one line that it needs a
# display and which brenfold-cli does the job without one, and exits with status 1, where
# Qt alone would abort with its advice to reinstall.
#   no_display_test.sh PROGRAM
set -euo pipefail
program=$1
name=$(basename "$program")
fail() { echo "no_display_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $name in
  brenfold-legacy) cli='brenfold-cli --legacy' ;;
  *) cli=brenfold-cli ;;
esac

# A display number that no server holds.
number=4242
while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done

while IFS='|' read -r what settings; do
  status=0
  # shellcheck disable=SC2086  # the settings are words for env
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $settings timeout 60 "$program" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" -eq 1 ] || fail "$what: $name ended with status $status: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$what: $name printed on standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: $name said more than one line: $(cat "$work/err")"
  grep -q "^$name: .*needs a display.*; $cli TEXT_FOLDER OUTPUT_FOLDER does the same job" \
    "$work/err" || fail "$what: $name said: $(cat "$work/err")"
done <<EOT
no display set|
a display without a server|DISPLAY=:$number
a platform plugin that is not there|QT_QPA_PLATFORM=nosuchplugin
EOT
