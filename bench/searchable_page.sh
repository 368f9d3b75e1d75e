#!/usr/bin/env bash
# The searchable page against the classic one on the benchmark tree: making each (one
# hyperfine run), their bytes, and in headless Chromium their load event, and on the
# searchable page the time until its search is ready and from a key typed into the search
# box to the next frame; tree -H's page of the same tree is loaded for reference. Prints
# the figures beside their targets and keeps them in bench/out/searchable.{txt,json}.
#
#   bench/searchable_page.sh [TREE]    TREE defaults to bench/out/tree (bench/make_tree)
#
# Environment: RUNS (default 3) page loads each, MAKE_RUNS (default 5) hyperfine runs,
# CLASSIC=0 and TREE_H=0 leave the classic page's and tree -H's page's loads out (at
# 2,000,000 files neither loads in a browser); BEFORE_CLI, an older brenfold-cli, writes
# the searchable page as it was, whose bytes the new page's are held to (≤ + 15 %).
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}" chromium nodejs

out="$bench/out"
runs=${RUNS:-3}
make_runs=${MAKE_RUNS:-5}
mkdir -p "$out/classic" "$out/searchable" "$out/tree-html"
source "$bench/tree_setup.sh" "${1:-}"

hyperfine --warmup 1 --runs "$make_runs" --export-json "$out/searchable-make.json" \
  -n classic "$(q "$cli") $T $(q "$out/classic") > /dev/null" \
  -n searchable "$(q "$cli") --searchable $T $(q "$out/searchable") > /dev/null" >&2
before_bytes=0
if [ -n "${BEFORE_CLI:-}" ]; then
  mkdir -p "$out/searchable-before"
  "$BEFORE_CLI" --searchable "$tree_dir" "$out/searchable-before" > /dev/null
  before_bytes=$(stat -c %s "$out/searchable-before/mstext.htm")
fi
tree -H . -a -s --ignore-case -P '*.txt|*.htm|*.html|*.mht' -o "$out/tree-html/index.html" "$tree_dir"

pages=("searchable=$out/searchable/mstext.htm")
if [ "${TREE_H:-1}" != 0 ]; then pages+=("tree -H=$out/tree-html/index.html"); fi
if [ "${CLASSIC:-1}" != 0 ]; then pages+=("classic=$out/classic/mstext.htm"); fi
node "$bench/searchable_page.mjs" "$runs" "${pages[@]}" > "$out/searchable.json"

python3 - "$out/searchable.json" "$out/searchable-make.json" "$(find "$tree_dir" -type f | wc -l)" \
  "$out/classic/mstext.htm" "$out/tree-html/index.html" "$before_bytes" "$(cut -d' ' -f1-3 /proc/loadavg)" <<'PY' | tee "$out/searchable.txt"
import json, os, sys
pages = json.load(open(sys.argv[1]))
# Pages that were not loaded still have their bytes.
for name, file in (("classic", sys.argv[4]), ("tree -H", sys.argv[5])):
    pages.setdefault(name, {"bytes": os.path.getsize(file), "load_median_ms": float("nan")})
make = {r["command"]: r["mean"] for r in json.load(open(sys.argv[2]))["results"]}
files = int(sys.argv[3])
big = files > 1_000_000
s = pages["searchable"]
c = pages["classic"]
t = pages["tree -H"]
ok = lambda b: "met" if b else "MISSED"
load_target = 2000 if big else 250
key_median_target, key_max_target = (30, 60) if big else (50, 50)
sort_target = 300 if big else 50
before = int(sys.argv[6])
print(f"tree: {files} files; load average before the loads {sys.argv[7]}")
print(f"page bytes       searchable {s['bytes']:>12,}  classic {c['bytes']:>12,}  tree -H {t['bytes']:>12,}")
print(f"  searchable / classic   {s['bytes'] / c['bytes']:.2f}  (target 0.60: {ok(s['bytes'] <= 0.6 * c['bytes'])})")
if before:
    print(f"  searchable / before    {s['bytes'] / before:.3f}  ({before:,} bytes before; target 1.15: {ok(s['bytes'] <= 1.15 * before)})")
print(f"load event (ms)  searchable {s['load_median_ms']:>10.0f}  classic {c['load_median_ms']:>10.0f}  tree -H {t['load_median_ms']:>10.0f}  (nan: not loaded)")
print(f"  searchable             {s['load_median_ms']:.0f} ms (target {load_target}: {ok(s['load_median_ms'] <= load_target)})")
if c['load_median_ms'] == c['load_median_ms']:
    r = s['load_median_ms'] / c['load_median_ms']
    print(f"  searchable / classic   {r:.3f}  (target 0.10: {ok(r <= 0.1)})")
print(f"search ready     {s['search_ready_median_ms']:.0f} ms after navigation (every entry folded for the search)")
first_key_target = "" if big else f" (target 50: {ok(s['first_key_max_ms'] <= 50)})"
print(f"first keystroke  median {s['first_key_median_ms']:.1f}  max {s['first_key_max_ms']:.1f} ms right after the load{first_key_target}")
print(f"keystroke (ms)   median {s['key_median_ms']:.1f}  max {s['key_max_ms']:.1f}  (targets median {key_median_target}, max {key_max_target}: "
      f"{ok(s['key_median_ms'] <= key_median_target and s['key_max_ms'] <= key_max_target)})")
for sort, ms in s['sort_ms'].items():
    print(f"sort {sort:<10} {ms:7.1f} ms, the slowest run (target {sort_target}: {ok(ms <= sort_target)})")
print(f"making (s)       searchable {make['searchable']:.3f}  classic {make['classic']:.3f}  "
      f"(target: no slower, within 5%: {ok(make['searchable'] <= make['classic'] * 1.05)})")
PY
