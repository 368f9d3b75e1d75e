#!/usr/bin/env bash
# Times brenfold-cli --update with nothing changed against a full run on the 200,000-file
# tree, warm, in one hyperfine run, after checking that the two pages are the same; prints
# the ratio and keeps the figures in bench/out/update.json.
#
#   bench/update.sh [TREE]   TREE defaults to bench/out/tree, made by bench/make_tree
#
# Environment: RUNS (default 10) and WARMUP (default 2) for hyperfine. The tree is only
# read: the record and the pages go to bench/out. DATA_COLD=1 adds both runs with the files'
# data out of the cache, on a copy of the tree in bench/out/update-tree whose pages alone
# are dropped (posix_fadvise), so that no one else's cache is touched; folders and inodes
# stay cached.
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}"

out="$bench/out"
runs=${RUNS:-10}
warmup=${WARMUP:-2}
mkdir -p "$out"
source "$bench/tree_setup.sh" "${1:-}"
full="$out/update-full"
kept="$out/update-kept"
mkdir -p "$full" "$kept"
rm -f "$kept/mstext.record"

# The record is made by a first update; files written within its margin of that run are
# kept by the next.
"$cli" "$tree_dir" "$full" > /dev/null
"$cli" --update "$tree_dir" "$kept" > /dev/null 2> /dev/null
"$cli" --update "$tree_dir" "$kept" > /dev/null
cmp "$full/mstext.htm" "$kept/mstext.htm"
echo "bench: tree $tree_dir, page $(stat -c %s "$full/mstext.htm") bytes," \
  "record $(stat -c %s "$kept/mstext.record") bytes"

hyperfine --warmup "$warmup" --runs "$runs" --export-json "$out/update.json" \
  -n "full run" "$(q "$cli") $T $(q "$full") > /dev/null" \
  -n "update, nothing changed" "$(q "$cli") --update $T $(q "$kept") > /dev/null"

python3 - "$out/update.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
full = results["full run"]["mean"]
kept = results["update, nothing changed"]["mean"]
print(f"full run {full:.3f} s, --update with nothing changed {kept:.3f} s: "
      f"{kept / full:.2f}x a full run (warm)")
PY

if [ "${DATA_COLD:-}" = 1 ]; then
  copy="$out/update-tree"
  [ -d "$copy" ] || cp -a "$tree_dir" "$copy"
  cold_full="$out/update-cold-full"
  cold_kept="$out/update-cold-kept"
  mkdir -p "$cold_full" "$cold_kept"
  rm -f "$cold_kept/mstext.record"
  sleep 3  # past the record's margin since the copy was written
  "$cli" --update "$copy" "$cold_kept" > /dev/null 2> /dev/null
  drop="python3 $(q "$bench/drop_file_pages.py") $(q "$copy")"
  hyperfine --runs "${COLD_RUNS:-5}" --prepare "$drop" --export-json "$out/update-cold.json" \
    -n "full run" "$(q "$cli") $(q "$copy") $(q "$cold_full") > /dev/null" \
    -n "update, nothing changed" "$(q "$cli") --update $(q "$copy") $(q "$cold_kept") > /dev/null"
  cmp "$cold_full/mstext.htm" "$cold_kept/mstext.htm"
  python3 - "$out/update-cold.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
full = results["full run"]["mean"]
kept = results["update, nothing changed"]["mean"]
print(f"data cold: full run {full:.3f} s, --update with nothing changed {kept:.3f} s: "
      f"{kept / full:.2f}x a full run")
PY
fi
