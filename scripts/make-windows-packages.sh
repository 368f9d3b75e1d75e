#!/usr/bin/env bash
# Makes the Windows packages brenfold-VERSION-win64.zip and brenfold-VERSION-win64-setup.exe
# from a Release build for x86_64 with mingw-w64, in their own build folder, and prints the
# folder and the packages' paths (the build's report goes to standard error).
#   scripts/make-windows-packages.sh [BUILD_FOLDER]      (default: build-windows)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${windows_package_packages[@]}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DBRENFOLD_GUI=ON -DBRENFOLD_TESTS=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
cmake --build "$build" -j 4 --target windows_packages >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
echo "brenfold: the Windows packages are in $build:" >&2
for package in "$build/brenfold-$version-win64.zip" "$build/brenfold-$version-win64-setup.exe"; do
  [ -f "$package" ] || { echo "brenfold: $package was not made" >&2; exit 1; }
  echo "$package"
done
