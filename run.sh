#!/usr/bin/env bash
# Builds brenfold and opens its window. Where there is no display, indexes the sample/
# folder with brenfold-cli instead. ./run.sh TEXT_FOLDER OUTPUT_FOLDER runs brenfold-cli
# on the two folders.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}"

# A first configuration leaves the tests out, which need more packages; a build/ that
# ./test.sh configured keeps its settings, so that neither script undoes the other's work.
if [ -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" >/dev/null
else
  cmake -S "$root" -B "$root/build" -G Ninja -DBRENFOLD_TESTS=OFF >/dev/null
fi

if [ $# -gt 0 ]; then
  cmake --build "$root/build" --target brenfold-cli
  exec "$root/build/brenfold-cli" "$@"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cmake --build "$root/build" --target brenfold
  # build/ may hold ./test.sh's sanitizer build; the system libraries under Qt keep some
  # memory to the end, which is not worth a leak report here.
  export LSAN_OPTIONS="suppressions=$root/tests/main_dialog/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  exec "$root/build/brenfold"
fi

echo "brenfold: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so indexing sample/ with brenfold-cli instead of opening the window"
cmake --build "$root/build" --target brenfold-cli
out=$(mktemp -d)
"$root/build/brenfold-cli" "$root/sample" "$out"
echo "brenfold: index page written to $out/mstext.htm"
