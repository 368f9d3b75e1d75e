#!/usr/bin/env bash
# Peak memory of brenfold-cli on a text folder holding one .txt of a single huge line (a
# sparse file, so all NUL bytes, with no line break). The preview takes the whole line, so
# the page grows by as much; the line must still pass through in blocks, never held whole.
# Target: well under 64 MiB peak at 256 MiB.
#
#   bench/long_line.sh [MIB...]     line lengths in MiB, default 256 1024
#
# Environment: CLI, a brenfold-cli to measure instead of the Release build made here. The
# files are made under bench/out/long-line and the pages removed after each run.
# FULL_TEXT=1: the line is words instead (written out, not sparse), read by --full-text
# into its index, whose memory must not grow with the line either.
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" time

source "$bench/release_cli.sh"
out="$bench/out/long-line"
[ $# -gt 0 ] || set -- 256 1024
export LC_ALL=C.UTF-8

printf '%10s %10s %12s %14s %s\n' "line MiB" seconds "peak MiB" "page bytes" status
for mib in "$@"; do
  text="$out/text-$mib"
  page="$out/page-$mib"
  rm -rf "$text" "$page"
  mkdir -p "$text" "$page"
  options=()
  if [ "${FULL_TEXT:-}" = 1 ]; then
    yes "lorem ipsum dolor sit amet 東京都 consectetur" | tr -d '\n' | head -c "${mib}M" \
      >"$text/line.txt" || true
    options=(--full-text)
  else
    truncate -s "${mib}M" "$text/line.txt"
  fi
  status=0
  report=$( { /usr/bin/time -v "$cli" "${options[@]}" "$text" "$page" > /dev/null; } 2>&1 ) ||
    status=$?
  peak_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' <<< "$report")
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' <<< "$report")
  page_bytes=$(stat -c %s "$page/mstext.htm" 2>/dev/null || echo -)
  printf '%10s %10s %12.1f %14s %s\n' "$mib" "$elapsed" "$(awk "BEGIN { print $peak_kib / 1024 }")" \
    "$page_bytes" "exit $status"
  rm -rf "$text" "$page"
done
