#!/usr/bin/env bash
# The scan and the page on several threads: brenfold-cli against find + head and tree -H,
# warm and cold, on two cores against one thread, over tree sizes, and in one huge folder.
# Commands are timed interleaved (A B A B ...) and compared by the median of the pair
# ratios, since the machine may be shared and one-after-the-other runs flip verdicts.
#
#   bench/threads.sh [PART...]   PART: warm cold cores sizes folder (default: all)
#
# Environment: PAIRS (pairs a round, default 5), ROUNDS (default 2), SIZES (default
# "50000 200000 1000000 2000000"; a size is left out when the disk lacks room for it),
# FOLDER_FILES (default 1000000), CLI (a brenfold-cli to measure instead of a Release build).
# The part `targets` compares with an earlier build: BASELINE (its brenfold-cli) or
# BASELINE_REV (a git revision, built here in Release), pinned to the processors PIN
# (default 0-7).
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}" util-linux
source "$bench/release_cli.sh"
if [ -n "${BASELINE_REV:-}" ] && [ -z "${BASELINE:-}" ]; then
  baseline_src="$bench/out/baseline-src"
  rm -rf "$baseline_src"
  mkdir -p "$baseline_src"
  git -C "$root" archive "$BASELINE_REV" | tar -x -C "$baseline_src"
  cmake -S "$baseline_src" -B "$baseline_src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRENFOLD_TESTS=OFF -DBRENFOLD_GUI=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
  cmake --build "$baseline_src/build" --target brenfold-cli >/dev/null
  export BASELINE="$baseline_src/build/brenfold-cli"
fi
export LC_ALL=C.UTF-8
exec python3 "$bench/threads.py" "$cli" "$bench/out" "$@"
