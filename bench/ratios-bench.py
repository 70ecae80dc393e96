#!/usr/bin/env python3
"""Every whole-process measure of orbitest-cli and the window in one run:

  1. full scan vs the bare walk (breadth-first opendir/readdir/open/read(2048)/close), tree in RAM;
  2. the same from the disc, both dropping each file's cached pages before reading it;
  3. verify vs `sha256sum -c` of the same list, tree in RAM;
  4. verify vs the full scan, tree in RAM;
  5. peak resident size of a size scan by orbitest-cli --json, 100,000 and 1,000,000 entries;
  6. peak resident size of a full scan from the window, 100,000 and 1,000,000 entries.

The timed commands run in turns (one run of each, then the next round), so a load that comes and
goes on the machine falls on all of them alike; each ratio is of the medians of wall time, with
the range of the rounds' own ratios beside it and the ratio of the medians of CPU time (user and
system, all threads), which other work on a shared machine disturbs less; verify's CPU time
includes the hashing that its wall time hides on a second core. Peak sizes are the children's maximum resident set
(/usr/bin/time -f %M).

The trees are written once and kept (a stamp beside each says its shape): the 900 MB tree of
300 directories and 18,060 files in RAM (--ram, a tmpfs) and on the disc (--disc), and trees of
100,000 and 1,000,000 empty files in RAM. --scale F writes the 900 MB tree with F times the
directories (0.25: about 225 MB) so that a run fits in a few minutes; --entries picks the counts
of the peak measures (thousands).

  bench/ratios-bench.py [--build build/release] [--runs 5] [--scale 1] [--entries 100,1000]
                        [--ram /dev/shm/orbitest-bench] [--disc /var/tmp/orbitest-bench]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def sh(args, **kw):
    return subprocess.run(args, check=True, **kw)


def make_tree(build, path, top, sub, files, mean):
    sh([os.path.join(build, "bench/orbitest_make_tree"), path, str(top), str(sub), str(files), str(mean)],
       stdout=subprocess.DEVNULL)


def entries_shape(thousands):
    """TOP, SUB and FILES of a tree of about thousands * 1000 entries (directories included)."""
    top = max(1, round(thousands / 10))
    return top, 99, 99  # (top + 1 + 99 top) directories of 99 files: 100 * top * 100 entries


def timed_rounds(commands, runs):
    """Each command run once a round, runs rounds, after one warm-up round: per command the wall
    seconds and the CPU seconds (user and system, every thread) of each run."""
    times = [([], []) for _ in commands]
    for r in range(runs + 1):
        for i, (cmd, cwd) in enumerate(commands):
            before = os.times()
            start = time.perf_counter()
            sh(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wall = time.perf_counter() - start
            after = os.times()
            if r > 0:
                times[i][0].append(wall)
                times[i][1].append(after.children_user + after.children_system
                                   - before.children_user - before.children_system)
    return times


def ratio_line(what, a, b, wanted):
    """The ratio of the medians of wall time, the range of the rounds' own ratios, and the ratio
    of the medians of CPU time, which a machine shared with other work disturbs less."""
    ma, mb = statistics.median(a[0]), statistics.median(b[0])
    rounds = [x / y for x, y in zip(a[0], b[0])]
    ca, cb = statistics.median(a[1]), statistics.median(b[1])
    print(f"{what:<58} {ma:7.3f} s {mb:7.3f} s  x{ma / mb:5.2f}  "
          f"(rounds {min(rounds):.2f}-{max(rounds):.2f}; CPU {ca:6.3f} s {cb:6.3f} s x{ca / cb:5.2f}; "
          f"wanted <= {wanted})", flush=True)


def peak_mb(cmd, env=None):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if out.returncode not in (0, 1):
        raise RuntimeError(f"{cmd[0]} failed: {out.stderr}")
    return int(out.stderr.strip().splitlines()[-1]) / 1024.0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default="build/release")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--scale", type=float, default=1.0)
    p.add_argument("--entries", default="100,1000", help="thousands of entries of the peak measures")
    p.add_argument("--ram", default="/dev/shm/orbitest-bench")
    p.add_argument("--disc", default="/var/tmp/orbitest-bench")
    p.add_argument("--skip", default="", help="comma-separated: time, peak")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    cli = os.path.join(build, "cli/orbitest-cli")
    bare = os.path.join(build, "bench/orbitest_bare_walk")
    window = os.path.join(build, "bench/orbitest_window_bench")
    skip = set(filter(None, a.skip.split(",")))

    work = tempfile.mkdtemp()
    env = dict(os.environ, XDG_CONFIG_HOME=work, QT_QPA_PLATFORM="offscreen")
    os.environ.update(XDG_CONFIG_HOME=work)  # no stored settings of the user's
    load = os.getloadavg()
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} on {os.cpu_count()} cores; "
          f"{a.runs} rounds; medians", flush=True)
    try:
        if "time" not in skip:
            top = max(1, round(15 * a.scale))
            ram, disc = os.path.join(a.ram, "whole"), os.path.join(a.disc, "whole")
            make_tree(build, ram, top, 19, 60, 50000)
            make_tree(build, disc, top, 19, 60, 50000)
            listing = ram + ".sha256"
            if not os.path.exists(listing) or os.path.getmtime(listing) < os.path.getmtime(ram + ".stamp"):
                with open(listing + ".tmp", "w") as out:
                    names = sorted(os.path.relpath(os.path.join(d, f), ram)
                                   for d, _, fs in os.walk(ram) for f in fs)
                    for i in range(0, len(names), 2000):
                        sh(["sha256sum", "--"] + names[i:i + 2000], cwd=ram, stdout=out)
                os.replace(listing + ".tmp", listing)
            size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(ram) for f in fs)
            print(f"tree: {top + top * 19} directories, {(top + 1 + top * 19) * 60} files, {size / 1e6:.0f} MB",
                  flush=True)
            disc_args = ["--map", f"X={disc}", "--drive", "X"]
            ram_args = ["--map", f"X={ram}", "--drive", "X"]
            # A verify that fails is not the run meant to be timed.
            sh([cli] + ram_args + ["verify", "--manifest", listing], stdout=subprocess.DEVNULL)
            t = timed_rounds([([cli] + ram_args + ["full"], None), ([bare, ram, "full"], None),
                              ([cli] + disc_args + ["full"], None), ([bare, disc, "full-medium"], None),
                              ([cli] + ram_args + ["verify", "--manifest", listing], None),
                              (["sha256sum", "-c", "--quiet", listing], ram)], a.runs)
            print(f"{'':<58} {'orbitest':>9} {'yardstick':>9}")
            ratio_line("full scan vs bare walk, tree in RAM", t[0], t[1], 1.15)
            ratio_line("full scan vs bare walk, from the disc, both dropping pages", t[2], t[3], 1.05)
            ratio_line("verify vs sha256sum -c, tree in RAM", t[4], t[5], 0.5)
            ratio_line("verify vs full scan, tree in RAM", t[4], t[0], 1.15)
        if "peak" not in skip:
            for thousands in (int(x) for x in a.entries.split(",")):
                top, sub, files = entries_shape(thousands)
                tree = os.path.join(a.ram, f"entries{thousands}k")
                make_tree(build, tree, top, sub, files, 0)
                n = (top + 1 + top * sub) * (files + 1) - 1
                cli_mb = peak_mb([cli, "--map", f"X={tree}", "--drive", "X", "--json", "size"])
                print(f"peak resident size, size scan of {n:,} entries, orbitest-cli --json: {cli_mb:6.1f} MB "
                      f"(wanted <= 150 at 1,000,000)", flush=True)
                if os.path.exists(window):
                    win_mb = peak_mb([window, "--peak", tree], env=env)
                    print(f"peak resident size, full scan of {n:,} entries, the window:          {win_mb:6.1f} MB "
                          f"(wanted <= 150 at 1,000,000)", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
