#!/usr/bin/env bash
# The full-text readers' throughput: bench-full-text, built in Release without sanitizers in
# build-bench/, on the corpus it makes (MEGABYTES, 100 by default). Prints the machine's
# load beside the figures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBRENFOLD_TESTS=OFF -DBRENFOLD_GUI=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
cmake --build "$root/build-bench" --target bench-full-text >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$root/build-bench/bench-full-text" "${1:-100}"
