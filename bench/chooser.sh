#!/usr/bin/env bash
# Opens the folder chooser in a folder of many empty files (bench-chooser, offscreen) and
# prints how long it takes to come up and paint, and its peak memory.
#   bench/chooser.sh [FILES] [text|output]
# FILES (default 1000000) empty files and two folders are made once in
# ${TMPDIR:-/tmp}/brenfold-chooser-FILES/ and kept for the next run. Release build, no
# sanitizers, in build-release/. RUNS (default 3) runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" python3 time

count=${1:-1000000}
kind=${2:-text}
runs=${RUNS:-3}

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBRENFOLD_TESTS=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
cmake --build "$root/build-release" -j 4 --target bench-chooser >/dev/null

folder=${TMPDIR:-/tmp}/brenfold-chooser-$count
if [ ! -f "$folder/.complete" ]; then
  rm -rf "$folder"
  mkdir -p "$folder"
  echo "bench: making $count empty files in $folder" >&2
  # Names in no particular order on disk, of a few shapes, so that sorting has work to do.
  python3 - "$folder" "$count" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
random.seed(1)
shapes = ["note %07d.txt", "Page-%07d.htm", "data_%07d.dat", "メモ%07d.txt"]
order = list(range(count))
random.shuffle(order)
for i in order:
    os.close(os.open(os.path.join(folder, shapes[i % 4] % i), os.O_CREAT | os.O_WRONLY, 0o644))
for name in ("sub one", "sub two"):
    os.mkdir(os.path.join(folder, name))
PY
  touch "$folder/.complete"
fi

for _ in $(seq "$runs"); do
  /usr/bin/time -f 'wall %e s, peak resident %M KiB' \
    "$root/build-release/bench-chooser" "$folder" "$kind"
done
