#!/usr/bin/env bash
# Prints one line for each page brenfold-cli makes of a few trees: the tree, the locale, the
# options, then the SHA-256 of the page and of the found list. Two builds that should write
# the same pages (a change that only moves code, or only makes it faster) print the same
# lines: run it with each and compare.
#
#   bench/page_fingerprints.sh > before.txt           # the Release build of this checkout
#   CLI=old/brenfold-cli bench/page_fingerprints.sh > after.txt
#   diff before.txt after.txt
#
# The trees: sample/, a tree of awkward names made by bench/make_odd_tree (every byte a
# name may hold, names in the locale's own character sets, markup, long and deep paths),
# and the benchmark tree (bench/out/tree; FULL=0 leaves it out, as it takes a while).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench="$root/bench"
out="$bench/out"
mkdir -p "$out"
source "$bench/release_cli.sh"

odd="$out/odd_tree"
[ -d "$odd" ] || python3 "$bench/make_odd_tree" "$odd" >&2
trees=("$root/sample" "$odd")
if [ "${FULL:-1}" = 1 ]; then
  [ -d "$out/tree" ] || python3 "$bench/make_tree" "$out/tree" >&2
  trees+=("$out/tree")
fi

# The locales, compiled into a private LOCPATH (no root needed): UTF-8 and two character sets
# that are not.
export LOCPATH="$out/locales"
mkdir -p "$LOCPATH"
locales=(C C.UTF-8)
for wanted in en_US.UTF-8:en_US:UTF-8 en_US.ISO-8859-1:en_US:ISO-8859-1 ja_JP.EUC-JP:ja_JP:EUC-JP; do
  IFS=: read -r name source charset <<<"$wanted"
  [ -f "$LOCPATH/$name/LC_CTYPE" ] || localedef -i "$source" -f "$charset" "$LOCPATH/$name" >/dev/null 2>&1 || true
  [ -f "$LOCPATH/$name/LC_CTYPE" ] && locales+=("$name")
done

page_dir=$(mktemp -d)
trap 'rm -rf "$page_dir"' EXIT
for tree in "${trees[@]}"; do
  for locale in "${locales[@]}"; do
    for options in "" "--legacy" "--searchable" "--searchable --legacy"; do
      for threads in 1 2 8 64; do
        # shellcheck disable=SC2086
        LC_ALL=$locale "$cli" $options --threads "$threads" "$tree" "$page_dir" \
          >"$page_dir/found" 2>"$page_dir/errors" || true
        page=$(sha256sum <"$page_dir/mstext.htm" | cut -c1-16)
        found=$(sha256sum <"$page_dir/found" | cut -c1-16)
        errors=$(sha256sum <"$page_dir/errors" | cut -c1-16)
        printf '%s %s [%s] threads=%s page=%s found=%s errors=%s\n' \
          "${tree#"$root/"}" "$locale" "$options" "$threads" "$page" "$found" "$errors"
        rm -f "$page_dir/mstext.htm"
      done
    done
  done
done
