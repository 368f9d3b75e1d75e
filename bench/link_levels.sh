#!/usr/bin/env bash
# Times brenfold-cli on a tree whose links fan out: levels d0 … dN, each holding one .txt
# and two links to the next level, so that d0 reaches level k by 2^k ways. A scan that lists
# each folder once grows with N; one that follows every way grows with 2^N.
#
#   bench/link_levels.sh [DEPTH...]     depths to time, default 12 14 16 18 30
#
# Environment: CLI, a brenfold-cli to time instead of the Release build made here (say, an
# older one to compare with); LIMIT, the seconds one run may take before it is stopped
# (default 120). The trees and pages are made under bench/out/link-levels.
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" time

source "$bench/release_cli.sh"
limit=${LIMIT:-120}
out="$bench/out/link-levels"
[ $# -gt 0 ] || set -- 12 14 16 18 30
export LC_ALL=C.UTF-8

printf '%6s %10s %10s %12s %s\n' depth seconds "peak MiB" entries status
for depth in "$@"; do
  tree="$out/tree-$depth"
  page="$out/page-$depth"
  if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    for ((level = 0; level <= depth; level++)); do
      mkdir -p "$tree/d$level"
      : > "$tree/d$level/f$level.txt"
      if ((level < depth)); then
        ln -s "../d$((level + 1))" "$tree/d$level/a"
        ln -s "../d$((level + 1))" "$tree/d$level/b"
      fi
    done
    touch "$tree/.complete"
  fi
  mkdir -p "$page"
  status=0
  stats=$( { timeout "$limit" /usr/bin/time -f '%e %M' "$cli" "$tree/d0" "$page" \
             > "$out/found-$depth.txt"; } 2>&1 ) || status=$?
  entries=$(wc -l < "$out/found-$depth.txt")
  if [ "$status" -eq 124 ]; then
    printf '%6s %10s %10s %12s %s\n' "$depth" ">$limit" - "$entries" "stopped after ${limit} s"
  else
    read -r seconds peak_kib <<< "$(tail -n 1 <<< "$stats")"
    printf '%6s %10s %10.1f %12s %s\n' "$depth" "$seconds" "$(awk "BEGIN { print $peak_kib / 1024 }")" \
      "$entries" "exit $status"
  fi
done
