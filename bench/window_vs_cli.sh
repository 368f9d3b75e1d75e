#!/usr/bin/env bash
# Times a Make Index through the main window (bench-window, offscreen) against brenfold-cli
# on the same tree and prints the ratio; the window should take at most 1.3 times as long.
#   bench/window_vs_cli.sh [TEXT_FOLDER]
# Without a folder it makes a tree of about 200,000 files in bench/out/window-tree: 17,000
# folders of 12 files, a third of them .txt with 0 to 12 lines. Release build, no
# sanitizers, in build-release/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" hyperfine

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBRENFOLD_TESTS=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
cmake --build "$root/build-release" --target brenfold-cli bench-window >/dev/null

tree=${1:-}
if [ -z "$tree" ]; then
  tree=$root/bench/out/window-tree
  if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    mkdir -p "$tree"
    echo "bench: making $tree" >&2
    # Folders nest three levels deep (17 x 100 x 10) so that no folder is huge.
    awk -v tree="$tree" 'BEGIN {
      srand(1)
      split("htm html mht doc dat", other, " ")
      for (f = 0; f < 17000; f++) {
        dir = sprintf("%s/d%02d/e%03d/f%d", tree, f % 17, int(f / 17) % 100, int(f / 1700))
        print dir > (tree "/.folders")
      }
      close(tree "/.folders")
      system("xargs mkdir -p < \"" tree "/.folders\"")
      for (f = 0; f < 17000; f++) {
        dir = sprintf("%s/d%02d/e%03d/f%d", tree, f % 17, int(f / 17) % 100, int(f / 1700))
        for (i = 0; i < 12; i++) {
          if (i % 3 == 0) {
            file = sprintf("%s/note%02d.txt", dir, i)
            lines = int(rand() * 13)
            for (l = 0; l < lines; l++) printf "line %d of note %d in folder %d\n", l, i, f > file
            if (lines == 0) printf "" > file
          } else {
            file = sprintf("%s/page%02d.%s", dir, i, other[i % 5 + 1])
            printf "<p>page %d</p>\n", i > file
          }
          close(file)
        }
      }
    }'
    rm -f "$tree/.folders"
    touch "$tree/.complete"
  fi
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/cli" "$out/window"
hyperfine --warmup 1 --runs 5 --export-csv "$out/times.csv" \
  --command-name brenfold-cli "$root/build-release/brenfold-cli '$tree' '$out/cli' >/dev/null" \
  --command-name window "QT_QPA_PLATFORM=offscreen $root/build-release/bench-window '$tree' '$out/window'"
awk -F, 'NR == 2 { cli = $2 } NR == 3 { window = $2 }
  END { printf "window / brenfold-cli: %.2f (%.3f s / %.3f s; target at most 1.3)\n", window / cli, window, cli }' \
  "$out/times.csv"
