#!/usr/bin/env bash
# The peak resident memory of a Make Index through the main window (bench-window,
# offscreen) against the found list's bytes, on a tree of about 1.2 million wanted files:
# the target is at most 3 x the found list + 20 MiB, as for brenfold-cli.
#   bench/window_memory.sh [TEXT_FOLDER]
# Without a folder it makes (once) the 2,000,000-file tree bench/out/tree-2m with
# bench/make_tree, about 9 GB on the disk. Release build, no sanitizers, in build-release/.
# RUNS (default 3) runs; the page is checked to be brenfold-cli's, byte for byte.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" python3

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBRENFOLD_TESTS=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
cmake --build "$root/build-release" --target brenfold-cli bench-window >/dev/null

tree=${1:-}
if [ -z "$tree" ]; then
  tree=$root/bench/out/tree-2m
  [ -d "$tree" ] || python3 "$root/bench/make_tree" --files 2000000 --folders 170000 "$tree"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/cli" "$out/window"
"$root/build-release/brenfold-cli" "$tree" "$out/cli" >"$out/found.txt"
entries=$(wc -l <"$out/found.txt")
bytes=$(($(wc -c <"$out/found.txt") - entries))  # the entry paths without their line ends
limit_kib=$(((3 * bytes + 20 * 1048576) / 1024))
echo "found list: $entries entries, $bytes bytes; limit $limit_kib KiB"
for run in $(seq "${RUNS:-3}"); do
  peak=$(QT_QPA_PLATFORM=offscreen "$root/build-release/bench-window" "$tree" "$out/window" 2>&1 |
    sed -n 's/^bench-window: peak resident memory \([0-9]*\) KiB$/\1/p')
  cmp -s "$out/cli/mstext.htm" "$out/window/mstext.htm" || { echo "run $run: the pages differ" >&2; exit 1; }
  echo "run $run: peak $peak KiB ($((peak * 100 / limit_kib)) % of the limit)"
done
