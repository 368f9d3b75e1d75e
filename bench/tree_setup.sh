# Sourced by the benchmarks on the benchmark tree, with the tree the user named, if any:
#   source "$bench/tree_setup.sh" "${1:-}"
# Sets `cli` (release_cli.sh), `tree_dir` (the tree named, or bench/out/tree, made by
# bench/make_tree where it is missing), `q` (quotes a word for a command line) and `T` (the
# tree so quoted), and gives every command the same locale: find, tree and brenfold-cli all
# read it. Needs `root`, `bench` and `out`.
source "$bench/release_cli.sh"
tree_dir=${1:-$out/tree}
if [ ! -d "$tree_dir" ]; then
  python3 "$bench/make_tree" "$tree_dir"
fi
export LC_ALL=C.UTF-8
q() { printf '%q' "$1"; }
T=$(q "$tree_dir")
