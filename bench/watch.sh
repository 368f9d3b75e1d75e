#!/usr/bin/env bash
# Measures brenfold-cli --watch on a copy of the 200,000-file tree (bench/watch.py): one
# changed file to the page rewritten (median over 20), a burst of 20,000 created files (the
# page then equals a full run's), processor time and wake-ups while idle for 60 s, resident
# memory after 1,000 changes against after the first; beside a full run's time.
#
#   bench/watch.sh [TREE]   TREE defaults to bench/out/tree, made by bench/make_tree
#
# Environment: CHANGES (default 1000), the changes of the memory figure, each waited for.
# The tree is copied once to bench/out/watch-tree, which the run changes (and restores).
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}"

out="$bench/out"
mkdir -p "$out"
source "$bench/tree_setup.sh" "${1:-}"
copy="$out/watch-tree"
[ -d "$copy" ] || cp -a "$tree_dir" "$copy"
echo "bench: load $(cut -d' ' -f1-3 /proc/loadavg), tree $copy"
python3 "$bench/watch.py" "$cli" "$copy" "$out" "${CHANGES:-1000}"
echo "bench: load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
