#!/usr/bin/env python3
"""What --list ndjson adds to a warm run, and what an --exclude of about half the tree
saves: exclude_list.py CLI TREE OUT. Commands are timed interleaved (A B, B A, ...) and
compared by the median of the pair ratios, since the machine may be shared."""
import os
import statistics
import subprocess
import sys
import time

WANTED = (".txt", ".htm", ".html", ".mht")


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def compare(name, first, second, pairs):
    timed(first)  # warm-up: the page cache holds the tree
    timed(second)
    ratios, firsts, seconds = [], [], []
    for i in range(pairs):
        if i % 2 == 0:
            a, b = timed(first), timed(second)
        else:
            b, a = timed(second), timed(first)
        firsts.append(a)
        seconds.append(b)
        ratios.append(b / a)
    line = "%s: %.3f s against %.3f s (medians), ratio %.3f (median of %d pairs; %.3f-%.3f)" % (
        name, statistics.median(seconds), statistics.median(firsts), statistics.median(ratios),
        pairs, min(ratios), max(ratios))
    print(line)
    return line


def wanted_below(folder):
    count = 0
    for _, _, files in os.walk(folder):
        count += sum(1 for f in files if f.lower().endswith(WANTED) and f.lower() != "mstext.htm")
    return count


def main():
    cli, tree, out = sys.argv[1:4]
    pairs = int(os.environ.get("PAIRS", "8"))
    page = os.path.join(out, "page")
    os.makedirs(page, exist_ok=True)
    plain = [cli, tree, page]
    lines = [
        "load before: %.2f %.2f %.2f" % os.getloadavg(),
        compare("--list ndjson", plain,
                [cli, "--list", "ndjson", os.path.join(out, "list.ndjson"), tree, page], pairs),
    ]
    # The text folder's own folders that together hold about half of the wanted files.
    folders = sorted(((wanted_below(os.path.join(tree, name)), name) for name in os.listdir(tree)
                      if os.path.isdir(os.path.join(tree, name))), reverse=True)
    total = wanted_below(tree)
    chosen, held = [], 0
    for count, name in folders:
        if held + count <= total / 2 + total * 0.02:
            chosen.append(name)
            held += count
    excludes = [argument for name in chosen for argument in ("--exclude", "/" + name + "/")]
    lines.append("excluded: %s, %d of %d wanted files (%.1f %%)" %
                 (" ".join(chosen), held, total, 100.0 * held / total))
    lines.append(compare("--exclude of about half", plain, [cli, *excludes, tree, page], pairs))
    lines.append("load after: %.2f %.2f %.2f" % os.getloadavg())
    with open(os.path.join(out, "exclude_list.txt"), "w") as results:
        results.write("\n".join(lines) + "\n")


main()
