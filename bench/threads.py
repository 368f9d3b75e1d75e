#!/usr/bin/env python3
"""The parallel scan's benchmark, run by bench/threads.sh (which see).

Usage: threads.py CLI OUT [PART...]
"""

import hashlib
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time

cli, out = sys.argv[1], sys.argv[2]
parts = sys.argv[3:] or ["warm", "cold", "cores", "sizes", "folder"]
BASELINE = os.environ.get("BASELINE", "")
PIN = os.environ.get("PIN", "0-7")
bench = os.path.dirname(os.path.abspath(__file__))
PAIRS = int(os.environ.get("PAIRS", "5"))
ROUNDS = int(os.environ.get("ROUNDS", "2"))
SIZES = [int(s) for s in os.environ.get("SIZES", "50000 200000 1000000 2000000").split()]
FOLDER_FILES = int(os.environ.get("FOLDER_FILES", "1000000"))
is_root = os.geteuid() == 0
page_dir = os.path.join(out, "threads-page")
os.makedirs(page_dir, exist_ok=True)
results = {}
report = []


def say(line=""):
    print(line, flush=True)
    report.append(line)


def q(text):
    return shlex.quote(text)


def load():
    return os.getloadavg()[0]


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def timed(command, cold=False):
    if cold:
        drop_caches()
    start = time.perf_counter()
    subprocess.run(["sh", "-c", command], check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def interleaved(name, a, b, cold=False, target=None):
    """A B A B ...: the median of the pair ratios A/B, over ROUNDS rounds of PAIRS pairs."""
    load_before = load()
    if not cold:
        timed(a), timed(b)  # warm-up: both read from the page cache
    rounds = []
    times_a, times_b = [], []
    for _ in range(ROUNDS):
        ratios = []
        for _ in range(PAIRS):
            ta = timed(a, cold)
            tb = timed(b, cold)
            times_a.append(ta)
            times_b.append(tb)
            ratios.append(ta / tb)
        rounds.append(ratios)
    every = [r for ratios in rounds for r in ratios]
    ratio = statistics.median(every)
    verdict = "" if target is None else f"  (target {target}: {'met' if ratio <= target else 'MISSED'})"
    say(f"{name}: {ratio:.3f}, range {min(every):.3f}-{max(every):.3f}{verdict}")
    say(f"    rounds' medians {', '.join(f'{statistics.median(r):.3f}' for r in rounds)};"
        f" median times {statistics.median(times_a):.3f} s against {statistics.median(times_b):.3f} s;"
        f" load {load_before:.1f} before, {load():.1f} after")
    results[name] = {"ratio": ratio, "rounds": rounds, "times_a": times_a, "times_b": times_b,
                     "target": target, "range": [min(every), max(every)],
                     "load": [load_before, load()]}
    return ratio


def cli_command(tree, threads=None, prefix="", program=None):
    option = f"--threads {threads} " if threads else ""
    return f"{prefix}{q(program or cli)} {option}{q(tree)} {q(page_dir)} > /dev/null"


WANTED = "\\( -iname '*.txt' -o -iname '*.htm' -o -iname '*.html' -o -iname '*.mht' \\)"


def find_head(tree, prefix=""):
    return (f"{prefix}find {q(tree)} -type f {WANTED} -printf '%s %p\\n' > /dev/null; "
            f"{prefix}find {q(tree)} -type f -iname '*.txt' -print0 | {prefix}xargs -0 head -n 4 > /dev/null")


def tree_html(tree, prefix=""):
    return (f"{prefix}tree -H . -a -s --ignore-case -P '*.txt|*.htm|*.html|*.mht' -o /dev/null "
            f"{q(tree)}")


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def run_cli(tree, threads=None, program=None):
    """One run: (found-list digest, found-list bytes, entries, page digest, seconds, peak KiB)."""
    found = os.path.join(out, "threads-found.txt")
    option = ["--threads", str(threads)] if threads else []
    start = time.perf_counter()
    with open(found, "wb") as f:
        timing = subprocess.run(["/usr/bin/time", "-f", "%M", program or cli, *option, tree,
                                 page_dir],
                                stdout=f, stderr=subprocess.PIPE, check=True)
    seconds = time.perf_counter() - start
    peak_kib = int(timing.stderr.decode().strip().splitlines()[-1])
    entries = 0
    size = 0
    with open(found, "rb") as f:
        for line in f:
            entries += 1
            size += len(line) - 1
    return (digest(found), size, entries, digest(os.path.join(page_dir, "mstext.htm")), seconds,
            peak_kib)


def same_output(tree):
    """The page and found list of the default run and of one thread, byte for byte."""
    one = run_cli(tree, 1)
    many = run_cli(tree)
    same = one[0] == many[0] and one[3] == many[3]
    say(f"  {tree}: {many[2]} entries; page and found list the same as on one thread: "
        f"{'yes' if same else 'NO'}")
    if not same:
        sys.exit("bench: the pages differ")
    return one, many


def tree_for(files):
    name = "tree" if files == 200_000 else f"tree-{files // 1000}k" if files < 1_000_000 \
        else f"tree-{files // 1_000_000}m"
    path = os.path.join(out, name)
    if not os.path.isdir(path):
        # About 4.4 kB a file on the disk; leave a margin.
        free = shutil.disk_usage(out).free
        if free < files * 4400 * 1.3:
            say(f"  {files} files: skipped, {free / 2**30:.1f} GiB free on the disk")
            return None
        subprocess.run([sys.executable, os.path.join(bench, "make_tree"), "--files", str(files),
                        "--folders", str(max(1, files * 17 // 200)), path], check=True)
    return path


def part_warm():
    say("== warm, 200k tree, all cores")
    tree = tree_for(200_000)
    same_output(tree)
    interleaved("warm: brenfold-cli / (find + head)", cli_command(tree), find_head(tree), target=0.2)
    interleaved("warm: brenfold-cli / tree -H", cli_command(tree), tree_html(tree), target=0.2)


def part_cold():
    say("== cold (caches dropped before every run), 200k tree, all cores")
    if not is_root:
        say("cold runs skipped: dropping the caches needs root")
        return
    tree = tree_for(200_000)
    interleaved("cold: brenfold-cli / (find + head)", cli_command(tree), find_head(tree),
                cold=True, target=0.3)
    interleaved("cold: brenfold-cli / tree -H", cli_command(tree), tree_html(tree), cold=True,
                target=0.35)


def part_cores():
    say("== two cores (taskset -c 0,1), 200k tree: the default against one thread")
    tree = tree_for(200_000)
    two = "taskset -c 0,1 "
    interleaved("two cores, warm: default / one thread", cli_command(tree, prefix=two),
                cli_command(tree, 1, prefix=two), target=0.65)
    if is_root:
        interleaved("two cores, cold: default / one thread", cli_command(tree, prefix=two),
                    cli_command(tree, 1, prefix=two), cold=True, target=0.45)
    else:
        say("two cores, cold runs skipped: dropping the caches needs root")


def part_sizes():
    say("== sizes, warm: time and peak memory (limit 3 x found-list bytes + 20 MiB)")
    rows = []
    for files in SIZES:
        tree = tree_for(files)
        if tree is None:
            continue
        run_cli(tree)  # warm-up: the tree into the page cache
        one, many = same_output(tree)
        runs = [run_cli(tree) for _ in range(3)]
        seconds = statistics.median(r[4] for r in runs)
        peak = max(r[5] for r in runs) * 1024
        limit = 3 * many[1] + 20 * 2**20
        row = {"files": files, "entries": many[2], "found_list_bytes": many[1],
               "seconds": seconds, "seconds_one_thread": one[4], "peak_bytes": peak,
               "peak_one_thread_bytes": one[5] * 1024, "limit_bytes": limit}
        rows.append(row)
        say(f"  {files:>8} files: {seconds:6.2f} s ({seconds / many[2] * 1e6:5.2f} us an entry;"
            f" one thread {one[4]:6.2f} s), peak {peak / 2**20:6.1f} MiB"
            f" (one thread {one[5] / 1024:6.1f} MiB), limit {limit / 2**20:6.1f} MiB"
            f" ({'met' if peak <= limit else 'MISSED'})")
    results["sizes"] = rows


def folder_for(files):
    folder = os.path.join(out, f"folder-{files}")
    if not os.path.isdir(folder):
        partial = folder + ".partial"
        shutil.rmtree(partial, ignore_errors=True)
        os.makedirs(partial)
        state = 1
        for i in range(FOLDER_FILES):
            state = (state * 6364136223846793005 + 1442695040888963407) % 2**64
            name = f"{state >> 40:06x} note {i}.txt" if i % 3 else f"N{state >> 44:05X}-{i}.TXT"
            fd = os.open(os.path.join(partial, name), os.O_WRONLY | os.O_CREAT, 0o644)
            os.write(fd, b"note %d\r\nsecond line\r\n" % i)
            os.close(fd)
        os.rename(partial, folder)
    return folder


def part_folder():
    say(f"== one folder of {FOLDER_FILES} .txt files")
    folder = folder_for(FOLDER_FILES)
    same_output(folder)
    interleaved("one folder: brenfold-cli / (find | sort)", cli_command(folder),
                f"find {q(folder)} | sort > /dev/null", target=2.0)


def same_pages(tree, runs):
    """The page and found list of each (name, threads) run, byte for byte."""
    digests = {}
    for name, threads in runs:
        result = run_cli(tree, threads)
        digests[name] = (result[0], result[3])
    same = len(set(digests.values())) == 1
    say(f"  {tree}: page and found list the same on {', '.join(digests)}: "
        f"{'yes' if same else 'NO'}")
    if not same:
        sys.exit("bench: the pages differ")


def part_targets():
    """Each target of the cold-disk and huge-folder work beside its figure: this build
    against BASELINE (the build before it) and the standard tools, pinned to PIN."""
    say(f"== targets: {cli} against {BASELINE or '(no BASELINE)'}, pinned to {PIN}")
    tree = tree_for(200_000)
    folder = folder_for(FOLDER_FILES)
    pin = f"taskset -c {PIN} "
    two = "taskset -c 0,1 "
    same_pages(tree, [("1 thread", 1), ("default", None), ("8", 8), ("64", 64)])
    same_pages(folder, [("1 thread", 1), ("default", None), ("64", 64)])
    if BASELINE:
        base = run_cli(tree, program=BASELINE)
        now = run_cli(tree)
        same = base[0] == now[0] and base[3] == now[3]
        say(f"  page and found list the same as BASELINE's: {'yes' if same else 'NO'}")
    if is_root:
        interleaved("cold: brenfold-cli / tree -H", cli_command(tree, prefix=pin),
                    tree_html(tree, prefix=pin), cold=True, target=0.3)
        if BASELINE:
            interleaved("cold: brenfold-cli / BASELINE", cli_command(tree, prefix=pin),
                        cli_command(tree, prefix=pin, program=BASELINE), cold=True, target=0.6)
            interleaved("two cores, cold: brenfold-cli / BASELINE", cli_command(tree, prefix=two),
                        cli_command(tree, prefix=two, program=BASELINE), cold=True, target=1.0)
    else:
        say("cold runs skipped: dropping the caches needs root")
    if BASELINE:
        interleaved("warm: brenfold-cli / BASELINE", cli_command(tree, prefix=pin),
                    cli_command(tree, prefix=pin, program=BASELINE), target=1.05)
        interleaved("two cores, warm: brenfold-cli / BASELINE", cli_command(tree, prefix=two),
                    cli_command(tree, prefix=two, program=BASELINE), target=1.0)
    interleaved("one folder: brenfold-cli / (find | sort)", cli_command(folder, prefix=pin),
                f"{pin}sh -c {q(f'find {q(folder)} | sort > /dev/null')}", target=1.0)
    peaks = [run_cli(folder) for _ in range(3)]
    peak = max(r[5] for r in peaks) * 1024
    limit = 3 * peaks[0][1] + 20 * 2**20
    say(f"one folder: peak {peak / 2**20:.1f} MiB (runs {', '.join(f'{r[5] / 1024:.1f}' for r in peaks)}),"
        f" limit 3 x {peaks[0][1]} found-list bytes + 20 MiB = {limit / 2**20:.1f} MiB"
        f" ({'met' if peak <= limit else 'MISSED'})")
    results["folder_peak"] = {"peak_bytes": peak, "limit_bytes": limit}


say(f"bench: {cli}, {os.cpu_count()} cores, {'root' if is_root else 'not root'},"
    f" load {os.getloadavg()}")
for part in parts:
    {"warm": part_warm, "cold": part_cold, "cores": part_cores, "sizes": part_sizes,
     "folder": part_folder, "targets": part_targets}[part]()
with open(os.path.join(out, "threads.txt"), "w") as f:
    f.write("\n".join(report) + "\n")
with open(os.path.join(out, "threads.json"), "w") as f:
    json.dump(results, f, indent=2)
