# The Debian packages the project needs, sourced by run.sh and test.sh.
# shellcheck disable=SC2034
build_packages=(cmake ninja-build g++ pkg-config libicu-dev libuchardet-dev qt6-base-dev libgl-dev
                fonts-ipafont-gothic)
# The full-text index's excerpts are compressed with zlib.
build_packages+=(zlib1g-dev)
# The icon theme's PNGs, drawn from the icon's SVG.
build_packages+=(librsvg2-bin)
# Tables generated at build time: the HTML text reader's named character references (from
# Python's) and the search fold's (from the Unicode Character Database).
build_packages+=(python3 unicode-data)
test_packages=(libgtest-dev xvfb xauth locales libxcb1-dev appstream desktop-file-utils
               chromium nodejs clang-format)
# The exclude patterns' rules checked against git's; the lists read back by Python's parsers.
test_packages+=(git python3)
# The references that the HTML and MIME text readers are checked against (Linux tests only).
test_packages+=(libgumbo-dev libgmime-3.0-dev)
# Making the Debian package (scripts/make-deb.sh), and checking it in the tests.
deb_packages=(help2man dpkg-dev file gzip)
test_packages+=("${deb_packages[@]}" lintian man-db)
# The Windows build, cross-compiled and tested under Wine. wine32, which the i686 tests need,
# is left out: on Debian it upgrades base packages.
windows_packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 python3 unicode-data
                  libz-mingw-w64-dev)
# The windows' tests under Wine: an X server and the face that stands in for ＭＳ Ｐゴシック.
windows_packages+=(xvfb fonts-ipafont-gothic)
# Making the Windows installer and zip (scripts/make-windows-packages.sh), and checking them.
windows_package_packages=(cmake ninja-build g++ g++-mingw-w64-x86-64-posix nsis python3 unicode-data
                          libz-mingw-w64-dev)
windows_packages+=(nsis unzip)
# The benchmark under bench/ (not part of the tests).
bench_packages=(hyperfine tree time python3 fd-find ripgrep bc)
