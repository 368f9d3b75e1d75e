#!/usr/bin/env bash
# ./run.sh's standard output is brenfold-cli's alone, whether the build has work to do or
# not: ./run.sh TEXT OUT | wc -l counts the found files. run.sh runs from a copy of its own
# beside a small project whose brenfold-cli starts the real one, so that the build's lines
# are real ones and no Release build of the whole tree is made.
#   run_sh_test.sh SOURCE_DIR BRENFOLD_CLI
set -euo pipefail
source_dir=$1 cli=$2
fail() { echo "run_sh_test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

root=$work/root
mkdir -p "$root/scripts"
cp "$source_dir/run.sh" "$root/"
cp "$source_dir/scripts/packages.sh" "$source_dir/scripts/ensure-packages.sh" "$root/scripts/"
cp -r "$source_dir/sample" "$root/"
cat >"$root/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(run_sh_stand_in LANGUAGES CXX)
add_executable(brenfold-cli stand_in.cpp)
target_compile_definitions(brenfold-cli PRIVATE REAL_CLI="$cli")
CMAKE
cat >"$root/stand_in.cpp" <<'CPP'
#include <unistd.h>
int main(int, char** argv) {
  execv(REAL_CLI, argv);
  return 127;
}
CPP

mkdir "$work/out" "$work/expected"
"$cli" "$root/sample" "$work/expected" >"$work/expected.txt"
[ -s "$work/expected.txt" ] || fail "brenfold-cli found nothing in sample/"
for build in first again; do
  "$root/run.sh" "$root/sample" "$work/out" >"$work/stdout" 2>"$work/stderr" ||
    fail "./run.sh TEXT OUT ($build build) ended with status $?: $(cat "$work/stderr")"
  cmp -s "$work/stdout" "$work/expected.txt" ||
    fail "./run.sh TEXT OUT ($build build) printed on standard output: $(cat "$work/stdout")"
done
[ -f "$work/out/mstext.htm" ] || fail "./run.sh TEXT OUT wrote no page"

# Without a display it indexes sample/ with brenfold-cli: the found files on standard
# output, what it does on standard error.
env -u DISPLAY -u WAYLAND_DISPLAY "$root/run.sh" >"$work/stdout" 2>"$work/stderr" ||
  fail "./run.sh without a display ended with status $?: $(cat "$work/stderr")"
cmp -s "$work/stdout" "$work/expected.txt" ||
  fail "./run.sh without a display printed on standard output: $(cat "$work/stdout")"
grep -q 'no display' "$work/stderr" || fail "./run.sh without a display does not say so"
