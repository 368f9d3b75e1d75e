# Sourced by the benchmarks: sets `cli` to a brenfold-cli to measure, the one CLI names (an
# older build, to compare with) or else a Release build without sanitizers in build-bench/.
# Needs `root`, the checkout.
cli=${CLI:-}
if [ -z "$cli" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRENFOLD_TESTS=OFF -DBRENFOLD_GUI=OFF -DBRENFOLD_SANITIZE=OFF >/dev/null
  cmake --build "$root/build-bench" --target brenfold-cli >/dev/null
  cli="$root/build-bench/brenfold-cli"
fi
