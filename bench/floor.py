#!/usr/bin/env python3
"""How far brenfold-cli is from the floor, run by bench/floor.sh (which see).

Usage: floor.py CLI FLOOR OUT [PART...]
"""

import os
import shlex
import statistics
import subprocess
import sys
import time

cli, floor, out = sys.argv[1], sys.argv[2], sys.argv[3]
parts = sys.argv[4:] or ["warm", "cold", "memory", "folder", "lines", "depth"]
bench = os.path.dirname(os.path.abspath(__file__))
PAIRS = int(os.environ.get("PAIRS", "10"))
BASELINE = os.environ.get("BASELINE", "")
LINE_FILES = int(os.environ.get("LINE_FILES", "100000"))
FOLDER_FILES = int(os.environ.get("FOLDER_FILES", "1000000"))
LONG_FILES = int(os.environ.get("LONG_FILES", "2000"))
DEPTH = int(os.environ.get("DEPTH", "200"))
page_dir = os.path.join(out, "floor-page")
os.makedirs(page_dir, exist_ok=True)
tree = os.path.join(out, "tree")
cores = len(os.sched_getaffinity(0))
default_threads = min(16, max(8, cores))  # what brenfold-cli takes when none are named


def q(text):
    return shlex.quote(text)


def load():
    return os.getloadavg()[0]


def say(line=""):
    print(line, flush=True)


def can_drop_caches():
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def timed(command, cold=False):
    if cold:
        subprocess.run(["sync"], check=True)
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
    start = time.perf_counter()
    subprocess.run(["sh", "-c", command], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def ratio(name, a, b, cold=False, target=None, pairs=PAIRS):
    """A B A B ...: the median of the pair ratios A/B, with their range."""
    before = load()
    if not cold:
        timed(a), timed(b)
    ratios, times_a, times_b = [], [], []
    for _ in range(pairs):
        ta, tb = timed(a, cold), timed(b, cold)
        times_a.append(ta)
        times_b.append(tb)
        ratios.append(ta / tb)
    value = statistics.median(ratios)
    verdict = "" if target is None else f"  (target {target}: {'met' if value <= target else 'MISSED'})"
    say(f"{name}: {value:.3f}, range {min(ratios):.3f}-{max(ratios):.3f}{verdict}")
    say(f"    median {statistics.median(times_a):.3f} s against {statistics.median(times_b):.3f} s;"
        f" load {before:.1f} before, {load():.1f} after")
    return value


def brenfold(folder, threads=None, program=None):
    option = f"--threads {threads} " if threads else ""
    return f"{q(program or cli)} {option}{q(folder)} {q(page_dir)} > /dev/null"


def floor_run(folder, threads):
    return f"{q(floor)} --threads {threads} {q(folder)} > /dev/null"


WANTED = "\\( -iname '*.txt' -o -iname '*.htm' -o -iname '*.html' -o -iname '*.mht' \\)"


def find_head(folder):
    return (f"find {q(folder)} -type f {WANTED} -printf '%s %p\\n' > /dev/null; "
            f"find {q(folder)} -type f -iname '*.txt' -print0 | xargs -0 head -n 4 > /dev/null")


def fd_listing(folder):
    return (f"fdfind -u -t f -e txt -e htm -e html -e mht . {q(folder)} > /dev/null")


def tree_html(folder):
    return (f"tree -H . -a -s --ignore-case -P '*.txt|*.htm|*.html|*.mht' -o /dev/null "
            f"{q(folder)}")


def peak_mib(command):
    timing = subprocess.run(["/usr/bin/time", "-f", "%M", "sh", "-c", command],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(timing.stderr.decode().strip().splitlines()[-1]) / 1024


def found_bytes(folder):
    listing = subprocess.run([cli, "--threads", "1", folder, page_dir], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return sum(len(line) for line in listing.splitlines())


def made(path, make):
    if not os.path.isdir(path):
        partial = path + ".partial"
        subprocess.run(["rm", "-rf", partial], check=True)
        make(partial)
        os.rename(partial, path)
    return path


def part_warm():
    say(f"== warm, the {tree} tree; {cores} processors, default {default_threads} threads")
    for threads in (1, default_threads):
        ratio(f"brenfold-cli / floor program, {threads} thread(s)", brenfold(tree, threads),
              floor_run(tree, threads), target=1.3)
    ratio("brenfold-cli / find + head", brenfold(tree), find_head(tree), target=0.12)
    ratio("brenfold-cli / fd's listing", brenfold(tree), fd_listing(tree), target=0.6)
    ratio("brenfold-cli / tree -H", brenfold(tree), tree_html(tree))
    ratio("searchable page / classic page", f"{q(cli)} --searchable {q(tree)} {q(page_dir)} > /dev/null",
          brenfold(tree), target=1.0)
    ratio("two cores: default / --threads 1", f"taskset -c 0,1 {brenfold(tree)}",
          f"taskset -c 0,1 {brenfold(tree, 1)}")
    if BASELINE:
        ratio("this build / BASELINE, default threads", brenfold(tree), brenfold(tree, None, BASELINE))
        ratio("this build / BASELINE, 1 thread", brenfold(tree, 1), brenfold(tree, 1, BASELINE))


def part_cold():
    say("== cold")
    if not can_drop_caches():
        say("skipped: /proc/sys/vm/drop_caches cannot be written here (a host's cache, or no root)")
        return
    best = None
    for threads in (16, 64, 128, 256):
        value = ratio(f"cold: default / --threads {threads}", brenfold(tree), brenfold(tree, threads),
                      cold=True)
        best = value if best is None else max(best, value)
    say(f"cold: default / best of --threads 16/64/128/256: {best:.3f} (target 1.1)")
    for threads in (64, 256):
        ratio(f"cold: default / floor program {threads} threads", brenfold(tree),
              floor_run(tree, threads), cold=True, target=1.2)
    ratio("cold: brenfold-cli / tree -H", brenfold(tree), tree_html(tree), cold=True, target=0.2)
    ratio("cold: brenfold-cli / find + head", brenfold(tree), find_head(tree), cold=True)
    if BASELINE:
        ratio("cold: this build / BASELINE, default threads", brenfold(tree),
              brenfold(tree, None, BASELINE), cold=True)


def make_line_tree(path):
    os.makedirs(path)
    line = ("x" * 10000 + "\r\n").encode()
    for i in range(LINE_FILES):
        folder = os.path.join(path, f"d{i // 1000}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{i}.txt"), "wb") as f:
            f.write(line * 4)


def part_memory():
    lines = made(os.path.join(out, f"floor-lines-{LINE_FILES}"), make_line_tree)
    say(f"== peak memory, {LINE_FILES} .txt of four 10 KB lines; load {load():.1f}")
    one = peak_mib(brenfold(lines, 1))
    say(f"--threads 1: {one:.1f} MiB")
    worst = 0.0
    for threads in (15, 64, 256, 1024):
        peak = peak_mib(brenfold(lines, threads))
        worst = max(worst, peak)
        say(f"--threads {threads}: {peak:.1f} MiB")
    say(f"most above one thread: {worst - one:.1f} MiB (target 64)")


def make_folder(path):
    os.makedirs(path)
    for i in range(FOLDER_FILES):
        open(os.path.join(path, f"file{i:07d}.txt"), "wb").close()


def part_folder():
    folder = made(os.path.join(out, f"floor-folder-{FOLDER_FILES}"), make_folder)
    limit = (3 * found_bytes(folder) + 20 * 2**20) / 2**20
    say(f"== peak memory, one folder of {FOLDER_FILES} files: limit {limit:.1f} MiB; load {load():.1f}")
    for threads in (1, default_threads, 64, 1024):
        peak = peak_mib(brenfold(folder, threads))
        say(f"--threads {threads}: {peak:.1f} MiB ({'met' if peak <= limit else 'MISSED'})")


def make_long_lines(path):
    os.makedirs(path)
    line = b"y" * (1 << 20) + b"\r\nsecond\r\n"
    for i in range(LONG_FILES):
        with open(os.path.join(path, f"long{i}.txt"), "wb") as f:
            f.write(line)


def part_lines():
    folder = made(os.path.join(out, f"floor-long-{LONG_FILES}"), make_long_lines)
    say(f"== {LONG_FILES} files of 1 MiB first lines")
    ratio("default / --threads 1", brenfold(folder), brenfold(folder, 1), target=0.3, pairs=3)
    page = os.path.join(page_dir, "mstext.htm")
    size = os.path.getsize(page)
    start = time.perf_counter()
    subprocess.run(["dd", "if=/dev/zero", f"of={page}.alone", "bs=1M", f"count={size >> 20}"],
                   check=True, stderr=subprocess.DEVNULL)
    os.remove(f"{page}.alone")
    say(f"    writing the page's {size >> 20} MiB alone takes {time.perf_counter() - start:.3f} s")


def make_chain(path):
    folder = path
    os.makedirs(folder)
    for level in range(DEPTH):
        folder = os.path.join(folder, f"level{level:03d}")
        os.mkdir(folder)
        with open(os.path.join(folder, "a.txt"), "wb") as f:
            f.write(b"text\r\n")


def make_flat(path):
    os.makedirs(path)
    for level in range(DEPTH):
        folder = os.path.join(path, f"level{level:03d}")
        os.mkdir(folder)
        with open(os.path.join(folder, "a.txt"), "wb") as f:
            f.write(b"text\r\n")


def part_depth():
    chain = made(os.path.join(out, f"floor-chain-{DEPTH}"), make_chain)
    flat = made(os.path.join(out, f"floor-flat-{DEPTH}"), make_flat)
    say(f"== a chain of {DEPTH} levels against {DEPTH} sibling folders")
    ratio("chain / flat", brenfold(chain), brenfold(flat), target=1.2)


for part in parts:
    globals()[f"part_{part}"]()
