#!/usr/bin/env bash
# brenfold-cli --full-text on the corpus bench/make_full_text_corpus makes (SCALE 1: 100,000
# documents, about 1 GB; SCALE=0.1 for a tenth), beside ripgrep over the same tree: the
# making time warm (the tree in the page cache), the peak memory (GNU time), the index's
# size and count of files. COLD=1 also drops the page cache (root) before one run of each.
# Prints the machine's load beside the figures. Not a test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}"
scale=${SCALE:-1}
corpus="$root/bench/out/full-text-$scale"
out="$root/bench/out/full-text-page"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBRENFOLD_TESTS=OFF -DBRENFOLD_GUI=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
cmake --build "$root/build-bench" --target brenfold-cli >/dev/null
if [ ! -f "$corpus.words" ]; then
  rm -rf "$corpus"
  "$root/bench/make_full_text_corpus" --scale "$scale" "$corpus" >"$corpus.words"
fi
read -r _ documents _ bytes _ rare _ common <"$corpus.words"
rm -rf "$out" && mkdir -p "$out"
export LC_ALL=C.UTF-8
cli() { "$root/build-bench/brenfold-cli" --full-text "$corpus" "$out" >/dev/null; }
seconds() {  # seconds COMMAND...: the wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
drop() { sync && echo 3 >/proc/sys/vm/drop_caches; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors; corpus: $documents documents, $bytes bytes"
if [ "${COLD:-}" = 1 ]; then
  drop
  echo "cold making: $(seconds cli) s"
  drop
  echo "cold rg -i -c $rare: $(seconds rg -i -c "$rare" "$corpus" || true) s"
fi
cli  # the page cache warm, and a generation before the measured one
making=$(seconds cli)
rg_rare=$(seconds sh -c "rg -i -c '$rare' '$corpus' || true")
rg_common=$(seconds sh -c "rg -i -c '$common' '$corpus' || true")
echo "warm making: $making s, $(echo "scale=3; $bytes / $making / 1000000000" | bc) GB/s"
echo "warm rg -i -c $rare: $rg_rare s; rg -i -c $common: $rg_common s"
peak=$(/usr/bin/time -f %M "$root/build-bench/brenfold-cli" --full-text "$corpus" "$out" 2>&1 >/dev/null | tail -1)
echo "peak memory: $((peak / 1024)) MiB (bound 0.3 x text + 100 MiB: $(( bytes * 3 / 10 / 1048576 + 100 )) MiB)"
index_bytes=$(du -sb "$out/mstext.files" | cut -f1)
files=$(find "$out/mstext.files" -type f | wc -l)
largest=$(find "$out/mstext.files" -type f -printf '%s\n' | sort -n | tail -1)
echo "index: $index_bytes bytes ($(echo "scale=3; $index_bytes / $bytes" | bc) x the text) in $files files, the largest $largest bytes"
echo "page: $(stat -c %s "$out/mstext.htm") bytes"
