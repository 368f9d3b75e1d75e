#!/usr/bin/env bash
# The full-text page in headless Chromium on a corpus made here (bench/make_text_corpus.py,
# DOCS documents of WORDS words): its load, a rare word to its first result on a freshly
# opened page, a common word to its ranked results, a two-word phrase, each further key
# typed, and the page's memory after 20 searches. Prints the figures beside their targets
# with the machine's load, and keeps them in bench/out/full-text-page.{txt,json}.
#
#   bench/full_text_page.sh
#
# Environment: DOCS (default 20000), WORDS (300), RUNS (3) loads and searches of each kind.
# The page and its index are made by the browser tests' writer (tests/browser/
# full_text_fixture.py) from brenfold-cli --searchable's page.
set -euo pipefail
bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${bench_packages[@]}" chromium nodejs
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
source "$bench/release_cli.sh"
export LC_ALL=C.UTF-8
export BRENFOLD_FOLD_SCRIPT=${BRENFOLD_FOLD_SCRIPT:-$root/build-bench/src/generated/indexing/fold/fold_script.js}

docs=${DOCS:-20000}
words=${WORDS:-300}
out="$bench/out"
corpus="$out/text-corpus-$docs-$words"
page="$out/full-text-$docs-$words"
if [ ! -d "$corpus" ]; then
  python3 "$bench/make_text_corpus.py" "$corpus" --docs "$docs" --words "$words" >&2
fi
rm -rf "$page"
mkdir -p "$page"
start=$(date +%s.%N)
# Shards as large as the writer's: 8 MiB files of base64.
python3 "$root/tests/browser/full_text_fixture.py" --shard-bytes 6000000 "$cli" "$corpus" "$page" >&2
echo "made the page and index in $(echo "$(date +%s.%N) - $start" | bc) s (test writer)" >&2
node "$bench/full_text_page.mjs" "${RUNS:-3}" "$page/mstext.htm" "$corpus.queries.json" > "$out/full-text-page.json"
python3 - "$out/full-text-page.json" "$corpus" "$page" "$(cut -d' ' -f1-3 /proc/loadavg)" <<'PY' | tee "$out/full-text-page.txt"
import json, os, sys
m = json.load(open(sys.argv[1]))
def size(top):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(top) for f in fs)
text, index = size(sys.argv[2]), size(os.path.join(sys.argv[3], "mstext.files"))
print(f"corpus: {m['documents']:,} documents, {text / 1e6:.1f} MB; index {index / 1e6:.1f} MB in "
      f"{len(os.listdir(os.path.join(sys.argv[3], 'mstext.files')))} files; load average {sys.argv[4]}")
rows = [
    ("page load", m["load_ms"], "<= 300 ms"),
    ("rare word, first result (fresh page)", m["rare_first_ms"], "<= 150 ms"),
    ("rare word, its excerpt shown", m["rare_excerpt_ms"], ""),
    ("common word, ranked results (fresh page)", m["common_ms"], "<= 500 ms"),
    ("two-word phrase (fresh page)", m["phrase_ms"], "<= 500 ms"),
    ("further keystroke", m["keystroke_ms"], "<= 100 ms"),
    ("longest main-thread task in a search", m["longest_task_ms"], "0: none over 50 ms"),
]
for name, values, target in rows:
    values = [v for v in values if v is not None]
    if not values:
        print(f"{name:42s} no result")
        continue
    print(f"{name:42s} median {sorted(values)[len(values) // 2]:7.1f} ms  max {max(values):7.1f} ms  (n={len(values)})  target {target}")
print(f"{'memory after 20 searches':42s} {m['memory_mb']:7.1f} MB (JavaScript heaps of the page and {m['heaps'] - 1} worker)  target <= 300 MB")
PY
