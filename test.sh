#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test through CTest; then the Windows pass (scripts/windows-tests.sh): the core, the three
# programs and the Windows packages cross-compiled and tested under Wine.
# BRENFOLD_SKIP_WINDOWS=1 skips it. The Debian package is installed and purged on this very
# system only where CI=true or BRENFOLD_INSTALL_TESTS=1 is set (and as root).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${test_packages[@]}"

# The project's own C++ files keep the house style (.clang-format).
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)

cmake -S "$root" -B "$root/build" -G Ninja -DBRENFOLD_GUI=ON -DBRENFOLD_TESTS=ON -DBRENFOLD_SANITIZE=ON >/dev/null
cmake --build "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" "$@")

if [ "${BRENFOLD_SKIP_WINDOWS:-}" = 1 ]; then
  echo "Windows pass skipped (BRENFOLD_SKIP_WINDOWS=1)"
else
  "$root/scripts/windows-tests.sh"
fi
