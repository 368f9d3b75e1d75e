#!/usr/bin/env bash
# How far brenfold-cli is from what its work cannot avoid: the floor program (floor.cpp,
# which only lists every folder, looks up every wanted entry and reads the head of every
# .txt), and beside it find + head, fd's listing and tree -H, all in one run; then peak
# memory over thread counts, one huge folder, long preview lines and a deep chain of
# folders. Commands are timed interleaved (A B A B ...) and compared by the median of the
# pair ratios, each printed with its range and the machine's load.
#
#   bench/floor.sh [PART...]   PART: warm cold memory folder lines depth (default: all)
#
# Environment: PAIRS (pairs a ratio, default 10), CLI (a brenfold-cli to measure instead of a
# Release build), BASELINE (an earlier brenfold-cli, timed against this one in `warm`),
# LINE_FILES (default 100000), FOLDER_FILES (default 1000000), LONG_FILES (default 2000),
# DEPTH (default 200). Cold figures need /proc/sys/vm/drop_caches writable; where it is
# not (a container, a disk cached by its host) the part says it skipped.
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}" util-linux
source "$bench/release_cli.sh"
mkdir -p "$bench/out"
[ -d "$bench/out/tree" ] || python3 "$bench/make_tree" "$bench/out/tree" >&2
floor="$bench/out/bench-floor"
g++ -std=c++20 -O2 -Wall -Wextra -pthread "$bench/floor.cpp" -o "$floor"
export LC_ALL=C.UTF-8
exec python3 "$bench/floor.py" "$cli" "$floor" "$bench/out" "$@"
