#!/usr/bin/env bash
# brenfold-cli.exe under Wine with its found lines sent to a file and to NUL, as a batch
# file sends them, timed interleaved (file, NUL, file, NUL, ...): median and range of each;
# then, the same way, the default threads against --threads 1 (found lines to a file), and
# whether both runs wrote the same page.
#   bench/wine_output.sh [TREE]          # default: bench/out/tree50k, 50,000 files, made once
#   RUNS=5 CLI_EXE=path/brenfold-cli.exe bench/wine_output.sh
# CLI_EXE defaults to the x86_64 build of the Windows pass (build/windows-x86_64).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=${1:-$root/bench/out/tree50k}
runs=${RUNS:-3}
exe=${CLI_EXE:-$root/build/windows-x86_64/brenfold-cli.exe}
[ -d "$tree" ] || "$root/bench/make_tree" --files 50000 --folders 4250 "$tree" >/dev/null
[ -f "$exe" ] || { echo "no $exe: run scripts/windows-tests.sh first" >&2; exit 1; }

# The prefix and the locale of the Windows pass (scripts/windows-tests.sh): code page 1252.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/brenfold"
export LOCPATH="$cache/locales"
mkdir -p "$LOCPATH"
[ -f "$LOCPATH/en_US.UTF-8/LC_CTYPE" ] ||
  localedef -i en_US -f UTF-8 "$LOCPATH/en_US.UTF-8" >/dev/null 2>&1 || true
export WINEPREFIX="$cache/wine" WINEDEBUG=-all LC_ALL=en_US.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEARCH=win64
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 || true; wineserver -w; }
wineserver -p 2>/dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
work=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir "$work/out"

winpath() { echo "Z:${1//\//\\}"; }
run() {  # run TARGET [OPTION...]: seconds of one run, its found lines sent to TARGET (a Windows name)
  local start end target=$1
  shift
  start=$(date +%s.%N)
  wine cmd /c "$(winpath "$exe") $* $(winpath "$tree") $(winpath "$work/out") > $target" \
    >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}
wine cmd /c exit >/dev/null 2>&1 || true
file_times=() null_times=()
for ((i = 0; i < runs; ++i)); do
  file_times+=("$(run "$(winpath "$work/found.txt")")")
  null_times+=("$(run NUL)")
done
summary() {  # summary NAME TIMES...: median and range
  local name=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v name="$name" '{ t[NR] = $1 }
    END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
          printf "%-5s median %.2f s, range %.2f-%.2f s (%d runs)\n", name, m, t[1], t[NR], NR }'
}
echo "$(wc -l <"$work/found.txt") found lines; load: $(cut -d' ' -f1-3 /proc/loadavg)"
summary file "${file_times[@]}"
summary NUL "${null_times[@]}"

default_times=() one_times=()
for ((i = 0; i < runs; ++i)); do
  default_times+=("$(run "$(winpath "$work/found.txt")")")
  cp "$work/out/mstext.htm" "$work/default.htm"
  one_times+=("$(run "$(winpath "$work/found.txt")" --threads 1)")
done
summary default "${default_times[@]}"
summary one "${one_times[@]}"
if cmp -s "$work/default.htm" "$work/out/mstext.htm"; then
  echo "pages: the same with the default threads and with one"
else
  echo "pages: DIFFER between the default threads and one"
fi
