#!/usr/bin/env bash
# How the windows answer during a Make Index on a tree of one huge folder beside many small
# ones, and how soon a close ends them: the Qt window (offscreen) and, under Wine, brenfold.exe,
# each from the click to the last found line shown, then closed during the scan, the page
# and the filling of the box. Prints each run's captions, its longest wait for an answer
# and how long the close took.
#   bench/window_answers.sh [TEXT_FOLDER FOUND_LINES]
# Without a folder it makes one in /tmp/brenfold-big-folder-tree: 600,000 empty .txt files in
# one folder beside 1,000 folders of 20 files, 14 of them wanted (614,000 found lines).
# Release builds without sanitizers in build-release/ and build-windows-release/; Wine's
# prefix is the Windows tests' ($XDG_CACHE_HOME/brenfold/wine, made if missing).
# PARTS=qt or PARTS=wine runs one window only.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${build_packages[@]}" "${windows_packages[@]}" python3
parts=${PARTS:-qt wine}

tree=${1:-}
lines=${2:-}
if [ -z "$tree" ]; then
  tree=/tmp/brenfold-big-folder-tree
  lines=614000
  if [ ! -f "$tree/.complete" ]; then
    echo "bench: making $tree" >&2
    rm -rf "$tree"
    python3 - "$tree" <<'EOF'
import os, sys
root = sys.argv[1]
for f in range(1000):
    folder = os.path.join(root, "small%02d" % (f % 10), "s%04d" % f)
    os.makedirs(folder)
    for i in range(20):
        ext = ".txt" if i < 10 else ".htm" if i < 14 else ".dat"
        with open(os.path.join(folder, "note%02d%s" % (i, ext)), "w") as out:
            out.write("line one of %d\r\nline two\r\n" % i if ext == ".txt" else "<p>%d</p>" % i)
big = os.path.join(root, "big")
os.makedirs(big)
for i in range(600000):
    open(os.path.join(big, "f%06d.txt" % i), "w").close()
open(os.path.join(root, ".complete"), "w").close()
EOF
  fi
elif [ -z "$lines" ]; then
  echo "usage: bench/window_answers.sh [TEXT_FOLDER FOUND_LINES]" >&2
  exit 64
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Each run starts from an old page, which a closed run keeps and a whole run replaces.
old_page() { mkdir -p "$out/page" && printf 'the old page' >"$out/page/mstext.htm"; }
page_state() {
  if [ "$(cat "$out/page/mstext.htm")" = "the old page" ]; then
    echo "  the page: the old one"
  elif tail -c 20 "$out/page/mstext.htm" | grep -q '</html>'; then
    echo "  the page: the whole new one"
  else
    echo "  the page: BROKEN"
  fi
  echo "  left beside it: $(ls -A "$out/page" | grep -vx mstext.htm | wc -l) files"
}

if [[ " $parts " == *" qt "* ]]; then
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRENFOLD_TESTS=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
  cmake --build "$root/build-release" --target bench-window-answers >/dev/null
  for close in "" scanned writing showing; do
    echo "Qt window${close:+, closed at the first caption with \"$close\"}:"
    old_page
    QT_QPA_PLATFORM=offscreen "$root/build-release/bench-window-answers" "$tree" "$out/page" \
      $close 2>/dev/null
    page_state
  done
fi

if [[ " $parts " == *" wine "* ]]; then
  cmake -S "$root" -B "$root/build-windows-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DBRENFOLD_TESTS=OFF >/dev/null
  cmake --build "$root/build-windows-release" --target brenfold bench-window-answers-win32 \
    >/dev/null
  export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/brenfold/wine" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEARCH=win64
  [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 && wineserver -w; }
  windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
  for close in "" scanned writing showing; do
    echo "brenfold.exe under Wine${close:+, closed at the first caption with \"$close\"}:"
    old_page
    # On a virtual desktop of its own, as the window tests run.
    "$root/tests/support/on_xvfb.sh" wine explorer /desktop=bench,1024x768 \
      "$root/build-windows-release/bench-window-answers-win32.exe" \
      "$(windows_path "$root/build-windows-release/brenfold.exe")" "$(windows_path "$tree")" \
      "$(windows_path "$out/page")" "$lines" $close 2>/dev/null | tr -d '\r'
    page_state
  done
fi
