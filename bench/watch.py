#!/usr/bin/env python3
"""Measures brenfold-cli --watch on a tree it may change (bench/watch.sh makes a copy).

    watch.py CLI TREE OUT CHANGES

Starts `CLI --watch TREE OUT/watch`, then: one changed file to the page rewritten (median
over 20 changes, each waited for); a burst of 20,000 new files, after which the page must
equal a full run's; the processor time and wake-ups of the idle watcher over 60 s (its
threads' schedstat and context switches); its resident memory between updates after the
first of CHANGES changes and after the last (each written as an update of its own).
Prints the figures beside a full run's time.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

cli, tree, out, changes = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
page = os.path.join(out, "watch", "mstext.htm")
full_page = os.path.join(out, "watch-full", "mstext.htm")
changes_dir = os.path.join(tree, "bench-watch")
for folder in ("watch", "watch-full"):
    shutil.rmtree(os.path.join(out, folder), ignore_errors=True)
    os.makedirs(os.path.join(out, folder))
shutil.rmtree(changes_dir, ignore_errors=True)
os.makedirs(changes_dir)


def full_run():
    started = time.monotonic()
    subprocess.run([cli, tree, os.path.join(out, "watch-full")], stdout=subprocess.DEVNULL,
                   check=True)
    return time.monotonic() - started


def page_stamp():
    try:
        info = os.stat(page)
        return (info.st_ino, info.st_mtime_ns)
    except FileNotFoundError:
        return None


def wait_for_page(after, marker=None, limit=120.0):
    """Until the page is another than `after` (and holds `marker`); the time it came."""
    until = time.monotonic() + limit
    while time.monotonic() < until:
        stamp = page_stamp()
        if stamp is not None and stamp != after:
            if marker is None:
                return time.monotonic(), stamp
            with open(page, "rb") as f:
                if marker in f.read():
                    return time.monotonic(), stamp
            after = stamp
        time.sleep(0.005)
    sys.exit(f"bench: the page never showed {marker!r}")


def settled(quiet=3.0):
    """Until the page has not been written again for `quiet` seconds."""
    last = page_stamp()
    since = time.monotonic()
    while time.monotonic() - since < quiet:
        time.sleep(0.1)
        stamp = page_stamp()
        if stamp != last:
            last, since = stamp, time.monotonic()


def tasks_figure(pid, name):
    """The sum over the process's threads of schedstat's time on a processor (ns) or of
    voluntary and involuntary context switches."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            if name == "cpu_ns":
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            else:
                with open(f"/proc/{pid}/task/{task}/status") as f:
                    for line in f:
                        if line.startswith(("voluntary_ctxt_switches",
                                            "nonvoluntary_ctxt_switches")):
                            total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


full_times = [full_run() for _ in range(3)]
full = statistics.median(full_times)
print(f"bench: full run {full:.3f} s (median of 3, warm)")

watcher = subprocess.Popen([cli, "--watch", tree, os.path.join(out, "watch")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
try:
    wait_for_page(None)
    settled()

    latencies = []
    for i in range(20):
        before = page_stamp()
        marker = f"bench change {i} {time.time()}"
        written = time.monotonic()
        write(os.path.join(changes_dir, f"change-{i}.txt"), marker + "\n")
        came, _ = wait_for_page(before, marker.encode())
        latencies.append(came - written)
        time.sleep(0.3)
    print(f"bench: one changed file to the page rewritten: median {statistics.median(latencies):.3f} s, "
          f"max {max(latencies):.3f} s over 20 ({statistics.median(latencies) / full:.2f}x a full run)")

    settled()
    burst_dir = os.path.join(changes_dir, "burst")
    os.makedirs(burst_dir)
    written = time.monotonic()
    for i in range(20000):
        sub = os.path.join(burst_dir, str(i % 20))
        if i < 20:
            os.makedirs(sub)
        write(os.path.join(sub, f"b{i}.txt"), f"burst {i}\n")
    made = time.monotonic()
    settled()
    full_run()
    with open(page, "rb") as a, open(full_page, "rb") as b:
        same = a.read() == b.read()
    print(f"bench: a burst of 20,000 new files (made in {made - written:.2f} s): the page "
          f"{'equals' if same else 'DIFFERS FROM'} a full run's")
    if not same:
        sys.exit(1)

    settled()
    cpu_before = tasks_figure(watcher.pid, "cpu_ns")
    switches_before = tasks_figure(watcher.pid, "switches")
    time.sleep(60)
    cpu = tasks_figure(watcher.pid, "cpu_ns") - cpu_before
    switches = tasks_figure(watcher.pid, "switches") - switches_before
    print(f"bench: idle for 60 s: {cpu / 1e6:.3f} ms of processor time, {switches} wake-ups")

    # Read once the update that wrote the page has ended (its record written, its threads
    # gone), as memory between updates: during one it holds the run's own.
    rss = []
    for i in range(changes):
        before = page_stamp()
        marker = f"memory change {i} {time.time()}"
        write(os.path.join(changes_dir, f"memory-{i % 50}.txt"), marker + "\n")
        wait_for_page(before, marker.encode())
        if i + 1 in (1, 10, 100, changes // 2, changes):
            settled(1.0)
            rss.append((i + 1, rss_kib(watcher.pid)))
    print("bench: resident memory between updates, after " +
          ", ".join(f"{n}: {kib / 1024:.1f} MiB" for n, kib in rss) +
          f" ({(rss[-1][1] - rss[0][1]) / rss[0][1] * 100:+.1f} % from the first to the last)")
finally:
    watcher.send_signal(signal.SIGTERM)
    _, err = watcher.communicate()
    shutil.rmtree(changes_dir, ignore_errors=True)
    lines = [line for line in err.splitlines() if "watching" in line or "overflow" in line]
    for line in lines:
        print("bench: watcher said: " + line)
