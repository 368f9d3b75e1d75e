#!/usr/bin/env bash
# What brenfold-cli --list ndjson adds to a warm run on the benchmark tree (target: at most
# 10 %), and how much shorter an --exclude of folders holding about half of it makes the run
# (target: about half as long). PAIRS (default 8) pairs of runs, interleaved.
#
#   bench/exclude_list.sh [TREE]   # bench/out/tree by default, made on the first run
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
out="$bench/out"
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}"
mkdir -p "$out"
source "$bench/tree_setup.sh" "${1:-}"
python3 "$bench/exclude_list.py" "$cli" "$tree_dir" "$out"
