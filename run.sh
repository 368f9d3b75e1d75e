#!/usr/bin/env bash
# Builds brenfold and opens its window. Where there is no display, indexes the sample/
# folder with brenfold-cli instead. ./run.sh TEXT_FOLDER OUTPUT_FOLDER runs brenfold-cli
# on the two folders.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}"

# A Release build of its own, without the tests (which need more packages): ./test.sh's
# build/ is a sanitizer build, slower and noisier than what a user should run.
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENFOLD_TESTS=OFF >/dev/null
# Standard output is the program's alone (./run.sh TEXT OUT | wc -l counts the found files):
# the build speaks on standard error.
build_target() { cmake --build "$build" --target "$1" >&2; }

if [ $# -gt 0 ]; then
  build_target brenfold-cli
  exec "$build/brenfold-cli" "$@"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build_target brenfold
  exec "$build/brenfold"
fi

echo "brenfold: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so indexing sample/ with brenfold-cli instead of opening the window" >&2
build_target brenfold-cli
out=$(mktemp -d)
"$build/brenfold-cli" "$root/sample" "$out"
echo "brenfold: index page written to $out/mstext.htm" >&2
