#!/usr/bin/env bash
# Checks the Debian package.
#   deb_test.sh contents DEB VERSION SOURCE_DIR CLOSER   what the package holds, lintian,
#                                                        the files
#   deb_test.sh install DEB VERSION SOURCE_DIR CLOSER    as root, where CI=true or
#                                                        BRENFOLD_INSTALL_TESTS=1: installs it
#                                                        for real, runs it, removes it again
#                                                        (77: skipped)
# CLOSER is x11-close-window, which closes the installed windows on an X server of their own.
set -euo pipefail
mode=$1 deb=$(realpath "$2") version=$3 source_dir=$4 closer=$5
fail() { echo "deb_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

desktop=usr/share/applications/org.leafwick.brenfold.desktop
metainfo=usr/share/metainfo/org.leafwick.brenfold.metainfo.xml
icons=usr/share/icons/hicolor
icon_sizes=(16 24 32 48 64 128 256)
man1=usr/share/man/man1
expected_files=(usr/bin/brenfold usr/bin/brenfold-legacy usr/bin/brenfold-cli "$desktop"
                "$metainfo" "$icons/scalable/apps/org.leafwick.brenfold.svg"
                usr/share/pixmaps/org.leafwick.brenfold.xpm
                "$man1/brenfold.1.gz" "$man1/brenfold-legacy.1.gz" "$man1/brenfold-cli.1.gz"
                usr/share/doc/brenfold/copyright usr/share/doc/brenfold/changelog.gz)
for size in "${icon_sizes[@]}"; do
  expected_files+=("$icons/${size}x$size/apps/org.leafwick.brenfold.png")
done

# The files a desktop and man read, under ROOT (an unpacked package or /).
check_files() {
  local root=$1
  desktop-file-validate "$root/$desktop"
  local said
  said=$(appstreamcli validate --pedantic --no-net "$root/$metainfo" 2>&1) ||
    fail "appstreamcli: $said"
  if grep -q '^[EWIP]:' <<<"$said"; then fail "appstreamcli, pedantic: $said"; fi
  # The theme's icon at every size, each a PNG of that size with an alpha channel, and the
  # drawing they are made of.
  local size png
  for size in "${icon_sizes[@]}"; do
    png=$icons/${size}x$size/apps/org.leafwick.brenfold.png
    file --brief "$root/$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA," ||
      fail "$png is not a ${size}x$size PNG with alpha: $(file --brief "$root/$png")"
  done
  file --brief "$root/$icons/scalable/apps/org.leafwick.brenfold.svg" | grep -q '^SVG' ||
    fail "the scalable icon is no SVG"
  local page warnings
  for page in brenfold brenfold-legacy brenfold-cli; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/$man1/$page.1.gz" 2>&1 >"$work/$page.txt")
    [ -z "$warnings" ] || fail "man $page: $warnings"
    grep -q "^NAME" "$work/$page.txt" || fail "man $page renders no NAME section"
    lexgrog "$root/$man1/$page.1.gz" >/dev/null || fail "lexgrog finds no NAME in $page(1)"
  done
}

check_contents() {
  dpkg-deb -c "$deb" | awk '{ sub(/^\.\//, "", $6); print $6 }' >"$work/list"
  local path
  for path in "${expected_files[@]}"; do
    grep -qxF "$path" "$work/list" || fail "the package lacks $path"
  done
  # Control fields; the dependencies come from dpkg-shlibdeps, which names the libraries.
  [ "$(dpkg-deb -f "$deb" Package)" = brenfold ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
  local field
  for field in Maintainer Section Priority Description Architecture; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
  done
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libicu libuchardet libqt6widgets6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
  done

  command -v lintian >/dev/null || fail "lintian is not installed"
  lintian --fail-on error --display-info "$deb" 2>&1 | grep -v 'running with root privileges' |
    tee "$work/lintian" || true
  if grep -q '^E:' "$work/lintian"; then fail "lintian reports errors"; fi

  dpkg-deb -x "$deb" "$work/root"
  check_files "$work/root"
  grep -qF 'License: LicenseRef-proprietary' "$work/root/usr/share/doc/brenfold/copyright" ||
    fail "copyright lacks the licence"
  zcat "$work/root/usr/share/doc/brenfold/changelog.gz" | head -1 |
    grep -qF "brenfold ($version)" || fail "the changelog's newest entry is not $version"
  # Every option of --help is on the manual page.
  local option
  for option in $("$work/root/usr/bin/brenfold-cli" --help | sed -n 's/^ \+\(-[^ ].*\)$/\1/p' |
                   sed 's/  .*//' | grep -oE -- '-[-[:alnum:]]+'); do
    grep -qF -- "$option" "$work/brenfold-cli.txt" || fail "brenfold-cli(1) lacks $option"
  done
  # Each option reads as in the help: its heading, and below it its description as one
  # paragraph, with no blank line before or inside it.
  local split
  split=$(awk '/^       -/ { in_options = 1 }
               in_options && /^       [^ -]/ { exit }
               in_options && blank && !/^       -/ { print }
               { blank = ($0 == "") }' "$work/brenfold-cli.txt")
  [ -z "$split" ] || fail "brenfold-cli(1) breaks an option's description before: $split"
  grep -qF 'EXIT STATUS' "$work/brenfold-cli.txt" || fail "brenfold-cli(1) lacks the exit statuses"
  grep -qF 'EXAMPLES' "$work/brenfold-cli.txt" || fail "brenfold-cli(1) lacks examples"
}

install_for_real() {
  # Installing changes the running system: only on a machine that is there for it.
  if [ "${CI:-}" != true ] && [ "${BRENFOLD_INSTALL_TESTS:-}" != 1 ]; then
    echo "deb_test: the install was skipped (it installs on this system: set CI=true or BRENFOLD_INSTALL_TESTS=1)"
    exit 77
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "deb_test: not root, so the install was skipped"
    exit 77
  fi
  if dpkg-query -W -f='${db:Status-Status}' brenfold 2>/dev/null | grep -q installed; then
    echo "deb_test: brenfold is installed on this system already, so the install was skipped"
    exit 77
  fi
  apt=(apt-get -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300)
  export DEBIAN_FRONTEND=noninteractive
  dpkg-query -W -f='${Package}\n' | sort >"$work/before"
  # Whatever happens, the system is left with the packages it had.
  trap 'restore; rm -rf "$work"' EXIT
  restore() {
    dpkg-query -W -f='${Package}\n' | sort >"$work/after"
    local added
    added=$(comm -13 "$work/before" "$work/after")
    # shellcheck disable=SC2086
    [ -z "$added" ] || "${apt[@]}" purge $added >/dev/null
  }
  cp "$deb" "$work/"
  "${apt[@]}" install "$work/$(basename "$deb")" >/dev/null

  [ "$(/usr/bin/brenfold-cli --version)" = "brenfold-cli $version" ] ||
    fail "installed brenfold-cli --version: $(/usr/bin/brenfold-cli --version)"
  mkdir "$work/out"
  (cd / && brenfold-cli "$source_dir/sample" "$work/out") >"$work/found"
  [ -s "$work/found" ] || fail "the installed brenfold-cli found nothing in sample/"
  grep -qi 'href=' "$work/out/mstext.htm" || fail "the installed brenfold-cli wrote no links"
  # The windows start from their installed place, show, and keep running until they are
  # closed.
  local program
  for program in brenfold brenfold-legacy; do
    "$source_dir/tests/main_dialog/qt/xvfb_smoke.sh" "/usr/bin/$program" "$closer" ||
      fail "installed $program did not show its window and close with status 0"
    "$source_dir/tests/main_dialog/qt/no_display_test.sh" "/usr/bin/$program" ||
      fail "installed $program without a display did not say so in one line with status 1"
  done
  check_files /
  man -w brenfold-legacy >/dev/null || fail "man finds no page for brenfold-legacy"

  restore
  trap 'rm -rf "$work"' EXIT
  if dpkg-query -W -f='${db:Status-Status}' brenfold 2>/dev/null | grep -q installed; then
    fail "brenfold is still installed"
  fi
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$work/files"
  local path
  while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is left after the purge"; fi
  done <"$work/files"
  cmp -s "$work/before" <(dpkg-query -W -f='${Package}\n' | sort) ||
    fail "the installed packages differ from before"
}

case $mode in
  contents) check_contents ;;
  install) install_for_real ;;
  *) fail "unknown mode $mode" ;;
esac
