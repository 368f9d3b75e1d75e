#!/usr/bin/env bash
# cmake --install puts brenfold's version information where desktops look for it — the
# desktop entry, the AppStream metainfo and the icon (the theme's SVG and its PNGs, the XPM
# as a fallback) — and nothing of the kind for brenfold-legacy.
#   install_test.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "install_test: $*" >&2; exit 1; }
desktop=$prefix/share/applications/org.leafwick.brenfold.desktop
metainfo=$prefix/share/metainfo/org.leafwick.brenfold.metainfo.xml
[ -x "$prefix/bin/brenfold" ] && [ -x "$prefix/bin/brenfold-legacy" ] || fail "programs missing"
[ -f "$prefix/share/pixmaps/org.leafwick.brenfold.xpm" ] || fail "icon missing"
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
  [ -f "$prefix/share/icons/hicolor/$size/apps/org.leafwick.brenfold.png" ] ||
    fail "theme icon $size missing"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/org.leafwick.brenfold.svg" ] ||
  fail "scalable theme icon missing"
desktop-file-validate "$desktop"
# The validator, pedantic, has nothing to say, not even a hint.
said=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "appstreamcli: $said"
if grep -q '^[EWIP]:' <<<"$said"; then fail "appstreamcli: $said"; fi
for binary in brenfold brenfold-legacy brenfold-cli; do
  grep -qF "<binary>$binary</binary>" "$metainfo" || fail "metainfo does not provide $binary"
done
for line in Exec=brenfold Icon=org.leafwick.brenfold X-FileVersion=1.3.0.0 \
            X-ProductVersion=1.0.0.0 "X-CompanyName=Leafwick Works"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done
grep -qF '<release version="1.3.0.0"' "$metainfo" || fail "metainfo lacks the file version"
grep -qF '<value key="ProductVersion">1.0.0.0</value>' "$metainfo" ||
  fail "metainfo lacks the product version"
# The metainfo names brenfold-legacy among the programs it provides, but no entry of its
# own carries version information.
if find "$prefix/share/applications" "$prefix/share/metainfo" -name '*legacy*' | grep -q .; then
  fail "brenfold-legacy has version information"
fi
