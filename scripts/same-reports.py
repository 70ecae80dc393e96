#!/usr/bin/env python3
"""Runs two builds of orbitest-cli side by side and says whether their reports are the same.

  scripts/same-reports.py OLD_CLI NEW_CLI

Writes a few small trees into a temporary folder (a disc with nested directories, files of 0, 1,
2048, 2049 and 100 KiB bytes, odd names, links of every kind and a FIFO; a reference folder; a
disc with a SHA256SUMS and one with an md5sum.txt; a healthy tree to rescue and, with xorriso, an
ISO image of it), then runs a table of orbitest-cli runs with each build: the same arguments, the
same paths, a fresh XDG_CONFIG_HOME (no stored settings) and XDG_DATA_HOME (an empty disc
catalogue), the disc given as --map X=DIR --drive X.
Compared byte for byte: standard output, standard error, the exit status and every file a run
wrote in its run folder (--report, hash --output, rescue --to with its record and maps, surface
--map-file; the folder's listing too). Masked first, and nothing else: the report's date (JSON
"date", the saved text's "Date:" line) and the JSON's measured timings ("seconds", "rate" and
"slowest" numbers: the read profile's, a slow or timed-out read's), which differ between two runs of the
same build. Prints one line a run, "same" or
"DIFFERS" with a unified diff of the first differences, and exits 1 when anything differs.
"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

MASKS = [
    (re.compile(rb'"date":"[^"]*"'), b'"date":"<date>"'),
    (re.compile(rb"(?m)^Date: .*$"), b"Date: <date>"),
    (re.compile(rb'"(seconds|rate|slowest)":-?[0-9][0-9.e+-]*'), rb'"\1":<time>'),
]
DIFF_LINES = 30


def write(path, data=b""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode())


def build_trees(root):
    """The trees every run reads; none of them is written by a run."""
    disc = os.path.join(root, "disc")
    for name, size in [("empty", 0), ("one", 1), ("b2048", 2048), ("b2049", 2049), ("big", 102400)]:
        write(os.path.join(disc, name), bytes(i % 251 for i in range(size)))
    write(os.path.join(disc, "with space.txt"), "spaces\n")
    write(os.path.join(disc, "ünïcødé ✓.txt"), "utf-8\n")
    write(os.path.join(os.fsencode(disc), b"bad\xffname.txt"), "not utf-8\n")
    write(os.path.join(disc, "L" * 250 + ".txt"), "long\n")
    write(os.path.join(disc, "nested", "a", "b", "c", "deep.txt"), "deep\n")
    write(os.path.join(disc, "nested", "a", "side.txt"), "side\n")
    os.makedirs(os.path.join(disc, "nested", "emptydir"))
    os.symlink("/etc/passwd", os.path.join(disc, "to-passwd"))
    os.symlink("../../outside.txt", os.path.join(disc, "nested", "escape"))
    os.symlink("a/b/c/deep.txt", os.path.join(disc, "nested", "inner"))
    os.symlink("a", os.path.join(disc, "nested", "inner-dir"))
    os.symlink("nowhere", os.path.join(disc, "dangling"))
    os.mkfifo(os.path.join(disc, "fifo"))
    write(os.path.join(root, "outside.txt"), "outside the disc\n")
    for name, text in [("same.txt", "same\n"), ("differs.txt", "on the disc\n"), ("sub/x.txt", "x\n")]:
        write(os.path.join(disc, "data", name), text)
    # The reference folder of the compare commands: R:\data, beside the disc's X:\data.
    ref = os.path.join(root, "refroot", "data")
    for name, text in [("same.txt", "same\n"), ("differs.txt", "in the reference\n"), ("sub/x.txt", "x\n"),
                       ("extra.txt", "only here\n"), ("extra-dir/y.txt", "y\n")]:
        write(os.path.join(ref, name), text)
    os.makedirs(os.path.join(ref, "extra-empty"))
    # A disc with a checksum list: a wrong checksum, a bad line, an entry for a missing file, and
    # c.txt not named; the same files correctly listed outside the disc; a disc with md5sum.txt
    # whose c.txt changed after the list was made.
    vdisc, mdisc = os.path.join(root, "vdisc"), os.path.join(root, "mdisc")
    files = {"a.txt": "alpha\n", "b.txt": "beta\n", "c.txt": "gamma\n", "sub/d.txt": "delta\n"}
    for name, text in files.items():
        write(os.path.join(vdisc, name), text)
        write(os.path.join(mdisc, name), text)
    sums = {n: subprocess.run(["sha256sum", n], cwd=vdisc, capture_output=True, check=True).stdout for n in files}
    md5 = subprocess.run(["md5sum", *files], cwd=mdisc, capture_output=True, check=True).stdout
    write(os.path.join(vdisc, "SHA256SUMS"), sums["a.txt"] + b"0" * 64 + b"  b.txt\n" + b"this is no checksum line\n"
          + b"1" * 64 + b"  missing.txt\n" + sums["sub/d.txt"])
    write(os.path.join(root, "outside.sha256"), b"".join(sums.values()))
    write(os.path.join(mdisc, "md5sum.txt"), md5)
    write(os.path.join(mdisc, "c.txt"), "changed after the list\n")
    healthy = os.path.join(root, "healthy")
    for name, text in [("readme.txt", "hello\n"), ("docs/one.txt", "1" * 5000), ("docs/deeper/two.bin", "2" * 3),
                       ("empty", "")]:
        write(os.path.join(healthy, name), text)
    image = None
    if shutil.which("xorriso"):
        image = os.path.join(root, "healthy.iso")
        subprocess.run(["xorriso", "-as", "mkisofs", "-R", "-J", "-o", image, healthy],
                       capture_output=True, check=True)
    return image


def table(root, run, image):
    """(name, disc folder, extra --map arguments, arguments after the drive) of every run."""
    disc, vdisc, mdisc, healthy = (os.path.join(root, n) for n in ("disc", "vdisc", "mdisc", "healthy"))
    ref = ["--map", "R=" + os.path.join(root, "refroot")]
    refpath = os.path.join(root, "refroot", "data")
    rows = []
    both = lambda name, folder, maps, args: rows.extend(
        [(name, folder, maps, args), (name + " --json", folder, maps, args + ["--json"])])
    for command in ["dirs", "size", "full"]:
        both(command, disc, [], [command])
    both("full --mark-zero", disc, [], ["full", "--mark-zero"])
    for turns in ["0", "1", "9", "10"]:
        rows.append(("full --turns " + turns, disc, [], ["full", "--turns", turns]))
    rows.append(("full --wait 1", disc, [], ["full", "--wait", "1"]))
    both("full --report", disc, [], ["full", "--report", os.path.join(run, "report")])
    both("compare", disc, ref, ["compare", "--reference", refpath])
    both("compare-size", disc, ref, ["compare-size", "--reference", refpath])
    rows.append(("compare, reference in C:", disc, [], ["compare", "--reference", refpath]))
    # compare-content compares the whole drive: X:\ is the disc's data folder, beside R:\data.
    both("compare-content", os.path.join(disc, "data"), ref, ["compare-content", "--reference", refpath])
    rows.append(("compare-content of the odd disc", disc, ref, ["compare-content", "--reference", refpath]))
    both("verify", vdisc, [], ["verify"])
    both("verify --strict", vdisc, [], ["verify", "--strict"])
    both("verify --manifest", vdisc, [], ["verify", "--manifest", os.path.join(root, "outside.sha256")])
    both("verify md5sum.txt", mdisc, [], ["verify"])
    both("hash to stdout", disc, [], ["hash"])
    rows.append(("hash --output", disc, [], ["hash", "--output", os.path.join(run, "SHA256SUMS")]))
    both("hash md5 --output", disc, [], ["hash", "--algorithm", "md5", "--output", os.path.join(run, "MD5SUMS")])
    both("rescue --to", healthy, [], ["rescue", "--to", os.path.join(run, "out")])
    rows.append(("rescue --only-damaged", healthy, [], ["rescue", "--only-damaged", "--to", os.path.join(run, "out")]))
    rows.append(("rescue of the odd disc", disc, [], ["rescue", "--to", os.path.join(run, "out")]))
    if image:
        both("surface --image", healthy, [], ["surface", "--image", image])
        rows.append(("surface --map-file", healthy, [], ["surface", "--image", image, "--map-file",
                                                         os.path.join(run, "surface.map")]))
    rows.append(("unknown drive", disc, [], ["--drive", "Q", "full"]))
    rows.append(("unknown option", disc, [], ["full", "--no-such-option"]))
    return rows


def masked(data):
    for pattern, replacement in MASKS:
        data = pattern.sub(replacement, data)
    return data


def outcome(cli, run, folder, maps, args):
    """Everything one run gives: streams, exit status, the run folder's files."""
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(os.path.join(run, "config"))
    # A disc catalogue of the run's own, outside the run folder, so that no run finds the disc
    # recorded by another and the store's bytes are not compared.
    data = tempfile.mkdtemp(prefix="same-reports-data-")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(run, "config"), XDG_DATA_HOME=data)
    command = [cli, "--map", "X=" + folder, *maps, "--drive", "X", *args]
    if "--drive" in args:  # the row names its own drive
        command = [cli, "--map", "X=" + folder, *args]
    try:
        done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        result = {"exit status": b"%d\n" % done.returncode, "stdout": done.stdout, "stderr": done.stderr}
    except subprocess.TimeoutExpired:
        result = {"exit status": b"timed out after 120 s\n"}
    finally:
        shutil.rmtree(data, ignore_errors=True)
    listing = []
    for top, dirs, files in os.walk(os.fsencode(run)):
        dirs.sort()
        for name in sorted(dirs + files):
            path = os.path.join(top, name)
            rel = os.path.relpath(path, os.fsencode(run))
            if os.path.islink(path):
                listing.append(rel + b" -> " + os.readlink(path))
            elif os.path.isdir(path):
                listing.append(rel + b"/")
            else:
                listing.append(rel + b" %o" % (os.stat(path).st_mode & 0o7777))
                with open(path, "rb") as f:
                    result["file " + os.fsdecode(rel)] = f.read()
    result["run folder listing"] = b"\n".join(listing) + b"\n"
    return {key: masked(value) for key, value in result.items()}


def differences(old, new):
    lines = []
    for key in sorted(set(old) | set(new)):
        a, b = old.get(key, b"<none>\n"), new.get(key, b"<none>\n")
        if a != b:
            diff = difflib.unified_diff(a.decode(errors="backslashreplace").splitlines(),
                                        b.decode(errors="backslashreplace").splitlines(),
                                        "old " + key, "new " + key, n=1, lineterm="")
            lines.extend(list(diff)[:DIFF_LINES])
    return lines


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: scripts/same-reports.py OLD_CLI NEW_CLI")
    old_cli, new_cli = (os.path.abspath(p) for p in sys.argv[1:])
    root = tempfile.mkdtemp(prefix="same-reports-")
    try:
        image = build_trees(root)
        if not image:
            print("surface --image: skipped (xorriso is not installed)")
        run = os.path.join(root, "run")
        differing = 0
        for name, folder, maps, args in table(root, run, image):
            diff = differences(outcome(old_cli, run, folder, maps, args), outcome(new_cli, run, folder, maps, args))
            print(("DIFFERS  " if diff else "same     ") + name)
            for line in diff:
                print("    " + line)
            differing += bool(diff)
        print("%d runs differ" % differing if differing else "every run gives the same report")
        return 1 if differing else 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
