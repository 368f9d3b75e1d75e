#!/usr/bin/env bash
# cmake --install puts brenfold's version information where desktops look for it — the
# desktop entry, the AppStream metainfo and the icon (the theme's PNG, the XPM as a
# fallback) — and nothing of the kind for brenfold-legacy.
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
[ -f "$prefix/share/icons/hicolor/32x32/apps/org.leafwick.brenfold.png" ] ||
  fail "theme icon missing"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo" >/dev/null || appstreamcli validate --no-net "$metainfo"
for line in Exec=brenfold Icon=org.leafwick.brenfold X-FileVersion=1.3.0.0 \
            X-ProductVersion=1.0.0.0 "X-CompanyName=Leafwick Works"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done
grep -qF '<release version="1.3.0.0"' "$metainfo" || fail "metainfo lacks the file version"
grep -qF '<value key="ProductVersion">1.0.0.0</value>' "$metainfo" ||
  fail "metainfo lacks the product version"
if grep -rlq legacy "$prefix/share/applications" "$prefix/share/metainfo"; then
  fail "brenfold-legacy has version information"
fi
