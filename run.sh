#!/usr/bin/env bash
# Builds brenfold and runs it: ./run.sh TEXT_FOLDER OUTPUT_FOLDER runs brenfold-cli on the
# two folders.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}"

cmake -S "$root" -B "$root/build" -G Ninja -DBRENFOLD_TESTS=OFF >/dev/null
cmake --build "$root/build" --target brenfold-cli

if [ $# -eq 0 ]; then
  out=$(mktemp -d)
  "$root/build/brenfold-cli" "$root/sample" "$out"
  echo "brenfold: index page written to $out/mstext.htm"
else
  exec "$root/build/brenfold-cli" "$@"
fi
