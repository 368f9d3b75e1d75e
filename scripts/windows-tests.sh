#!/usr/bin/env bash
# The Windows pass of ./test.sh: builds everything for Windows (the core, brenfold-cli.exe,
# the windows brenfold.exe and brenfold-legacy.exe, the zip and the installer) and the tests
# with mingw-w64 for x86_64 and i686, and runs them under Wine through CTest. The i686 tests
# need wine32, which is not installed here (it upgrades base packages); without it they are
# reported skipped.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${windows_packages[@]}"
started=$SECONDS
# As many jobs as processors, up to 8: all the tests' programs go through the prefix's one
# wineserver, and past that many starting at once some fail to start under load.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
# A Wine that cannot set up its prefix or start its server makes every test fail in ways
# that say nothing of the cause: stop here instead, with what Wine said.
wine_failed() {  # wine_failed WHAT LOG
  echo "brenfold: Wine could not $1; the Windows pass stops here. Wine said:" >&2
  tail -n 20 "$2" >&2
  exit 1
}

cache="${XDG_CACHE_HOME:-$HOME/.cache}/brenfold"
mkdir -p "$cache"

# Wine takes the ANSI code page from the Linux locale: ja_JP.UTF-8 gives 932, en_US.UTF-8
# gives 1252. Locales the machine lacks are compiled into a private LOCPATH (no root).
export LOCPATH="$cache/locales"
mkdir -p "$LOCPATH"
for locale in en_US ja_JP; do
  if [ ! -f "$LOCPATH/$locale.UTF-8/LC_CTYPE" ]; then
    localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" >/dev/null 2>&1 || true
  fi
  if [ "$(LC_ALL=$locale.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
    echo "brenfold: cannot make the locale $locale.UTF-8 for the Windows tests" >&2
    exit 1
  fi
done

# The tests' own prefix, quiet, without Mono, Gecko or menu entries.
export WINEPREFIX="$cache/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
wine_log="$cache/wine-setup.log"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "brenfold: making the Wine prefix $WINEPREFIX" >&2
  wineboot -i >"$wine_log" 2>&1 || wine_failed "make its prefix $WINEPREFIX" "$wine_log"
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || wine_failed "make its prefix $WINEPREFIX" "$wine_log"
fi
# A persistent server: without it each test waits for the server that holds CTest's pipe,
# and the first test after its start hangs unless one throwaway program ran before.
wineserver -p 2>/dev/null || true  # one that already runs for this prefix serves as well
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
LC_ALL=en_US.UTF-8 wine cmd /c exit >"$wine_log" 2>&1 || wine_failed "start a program" "$wine_log"
# The window tests: IPAPGothic in place of the dialogs' ＭＳ Ｐゴシック.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f \
  >/dev/null 2>&1

build() {  # build() ARCH
  local dir="$root/build/windows-$1"
  cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$1.cmake" -DBRENFOLD_TESTS=ON \
    -DBRENFOLD_SCREENSHOT_DIR="$root/build/screenshots" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build x86_64
# An exe that Wine cannot start exits 0 and prints nothing: no tests found is an error.
(cd "$root/build/windows-x86_64" && ctest --output-on-failure --no-tests=error -j "$jobs")

build i686
if dpkg-query -W -f='${db:Status-Status}' wine32:i386 2>/dev/null | grep -q '^installed$'; then
  (cd "$root/build/windows-i686" && ctest --output-on-failure --no-tests=error -j "$jobs")
else
  echo "i686 tests skipped: wine32 not installed"
fi
echo "brenfold: Windows pass took $((SECONDS - started)) s"
