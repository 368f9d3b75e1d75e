#!/usr/bin/env bash
# Makes the Debian package brenfold_VERSION_ARCH.deb from a Release build with Debian's
# hardening flags, in its own build folder, and prints the package's path (the build's
# report goes to standard error).
#   scripts/make-deb.sh [BUILD_FOLDER]      (default: build-deb)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-deb}")
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${deb_packages[@]}"

cd "$root"
# The flags Debian builds its own packages with: fortified functions, stack protector,
# full RELRO, bind now.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENFOLD_GUI=ON \
      -DBRENFOLD_TESTS=OFF -DBRENFOLD_SANITIZE=OFF \
      "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" \
      "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j 4 >&2
# cpack ends its report with "CPack: - package: PATH generated."
if ! report=$(cd "$build" && cpack -G DEB 2>&1); then echo "$report" >&2; exit 1; fi
sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$report"
