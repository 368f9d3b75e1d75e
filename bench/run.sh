#!/usr/bin/env bash
# Times brenfold-cli on a 200,000-file tree against find + head (the two commands that
# together do its work) and against tree -H, in one hyperfine run, prints the ratios and
# the peak memory, and keeps the figures in bench/out/results.{txt,json}.
#
#   bench/run.sh [TREE]      TREE defaults to bench/out/tree, made by bench/make_tree
#
# Environment: RUNS (default 10) and WARMUP (default 2) for hyperfine.
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}"

out="$bench/out"
page_dir="$out/page"
runs=${RUNS:-10}
warmup=${WARMUP:-2}
mkdir -p "$out" "$page_dir"
source "$bench/tree_setup.sh" "${1:-}"

wanted="\\( -iname '*.txt' -o -iname '*.htm' -o -iname '*.html' -o -iname '*.mht' \\)"
cmd_cli="$(q "$cli") $T $(q "$page_dir") > /dev/null"
cmd_find="find $T -type f $wanted -printf '%s %p\\n' > /dev/null"
cmd_head="find $T -type f -iname '*.txt' -print0 | xargs -0 head -n 4 > /dev/null"
cmd_both="$cmd_find; $cmd_head"
cmd_tree="tree -H . -a -s --ignore-case -P '*.txt|*.htm|*.html|*.mht' -o /dev/null $T"

# One run before timing: brenfold-cli must succeed and list what find lists.
found="$out/found.txt"
"$cli" "$tree_dir" "$page_dir" > "$found"
found_lines=$(wc -l < "$found")
find_lines=$(find "$tree_dir" -type f \( -iname '*.txt' -o -iname '*.htm' -o -iname '*.html' \
  -o -iname '*.mht' \) -printf 'x\n' | wc -l)
if [ "$found_lines" -ne "$find_lines" ]; then
  echo "bench: brenfold-cli found $found_lines files, find $find_lines" >&2
  exit 1
fi
echo "bench: tree $tree_dir: $(find "$tree_dir" -type f | wc -l) files," \
  "$(find "$tree_dir" -mindepth 1 -type d | wc -l) folders, $found_lines wanted"

# Shell commands: hyperfine runs each through sh -c, so the find + head line is one
# sh -c '...; ...' command.
hyperfine --warmup "$warmup" --runs "$runs" --export-json "$out/hyperfine.json" \
  -n brenfold-cli "$cmd_cli" \
  -n "find + head" "$cmd_both" \
  -n "find -printf" "$cmd_find" \
  -n "xargs head -n 4" "$cmd_head" \
  -n "tree -H" "$cmd_tree"

# Peak memory, against the bytes of the found list (its entry paths without line ends).
peak_kib=$( { /usr/bin/time -f '%M' "$cli" "$tree_dir" "$page_dir" > "$found"; } 2>&1 | tail -n 1)
found_bytes=$(( $(wc -c < "$found") - $(wc -l < "$found") ))

python3 - "$out" "$peak_kib" "$found_bytes" "$found_lines" <<'EOF'
import json, sys
out, peak_kib, found_bytes, found_lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
results = json.load(open(f"{out}/hyperfine.json"))["results"]
t = {r["command"]: r for r in results}
mean = {name: r["mean"] for name, r in t.items()}
cli = mean["brenfold-cli"]
ratio_find = cli / mean["find + head"]
ratio_tree = cli / mean["tree -H"]
peak = peak_kib * 1024
limit = 3 * found_bytes + 20 * 1024 * 1024
ok = lambda good: "met" if good else "MISSED"
lines = ["times (mean ± sd over %d runs):" % len(t["brenfold-cli"]["times"])]
for name, r in t.items():
    lines.append(f"  {name:16} {r['mean']:.3f} s ± {r['stddev']:.3f}")
lines += [
    f"brenfold-cli / (find + head)  {ratio_find:.2f}  (target 0.80: {ok(ratio_find <= 0.8)})",
    f"brenfold-cli / tree -H        {ratio_tree:.2f}  (target 0.80: {ok(ratio_tree <= 0.8)})",
    f"peak memory {peak / 2**20:.1f} MiB, limit 3 × {found_bytes} found-list bytes + 20 MiB"
    f" = {limit / 2**20:.1f} MiB ({ok(peak < limit)})",
]
text = "\n".join(lines) + "\n"
sys.stdout.write(text)
open(f"{out}/results.txt", "w").write(text)
json.dump({
    "mean_seconds": mean,
    "stddev_seconds": {name: r["stddev"] for name, r in t.items()},
    "ratio_cli_to_find_head": ratio_find, "ratio_cli_to_tree": ratio_tree,
    "target_ratio": 0.8,
    "found_entries": found_lines, "found_list_bytes": found_bytes,
    "peak_rss_bytes": peak, "peak_rss_limit_bytes": limit,
}, open(f"{out}/results.json", "w"), indent=2)
EOF
