#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test through CTest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${test_packages[@]}"

cmake -S "$root" -B "$root/build" -G Ninja -DBRENFOLD_GUI=ON -DBRENFOLD_TESTS=ON -DBRENFOLD_SANITIZE=ON >/dev/null
cmake --build "$root/build"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
