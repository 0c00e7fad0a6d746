#!/usr/bin/env python3
"""zstd benchmark: the tool as a whole process against libzstd doing the same
work in a fresh process (streaming compression and decompression with the
same parameters, reading the source from the file and writing to the same
kind of destination, timed as whole processes), the choice of
write-behind per kind of destination, and -r over many small files against
cp -p -r.  Every figure is the median of alternated pairs with min and max,
its bound and whether it is met.

  run.py --bin DIR --work DIR [--size BYTES] [--size19 BYTES] [--parts LIST]
         [--pairs N]

--parts d runs only the test and decompression figures of level 3.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame"))
import benchlib as B  # noqa: E402
from pairs import alternated, figure_line  # noqa: E402


def physical_cores():
    seen = set()
    phys = core = None
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("physical id"):
                phys = line.split(":")[1].strip()
            elif line.startswith("core id"):
                core = line.split(":")[1].strip()
            elif not line.strip():
                if core is not None:
                    seen.add((phys, core))
                phys = core = None
    return max(1, len(seen)) if seen else max(1, os.cpu_count() or 1)


def peak_kib(argv):
    """Peak resident size of the command itself, in KiB."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, capture_output=True, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])


def frame_window(zstd, path):
    """Window size declared by the frame, from the verbose listing."""
    out = subprocess.run([zstd, "-lv", path], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Window Size:"):
            return int(line.split("(")[1].split()[0])
    return 0


def default_workers():
    return max(1, min(4, (os.cpu_count() or 1) // 4))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--size", type=int, default=512 << 20)
    ap.add_argument("--size19", type=int, default=64 << 20,
                    help="corpus size for level 19 (its speed makes 512 MiB take minutes per run)")
    ap.add_argument("--files", type=int, default=10000)
    ap.add_argument("--pairs", type=int, default=7, help="alternated pairs per figure (at least 5)")
    ap.add_argument("--parts", default="3,19,r",
                    help="which parts to run: 3, 19, r, d (level 3 test and decompression only)")
    a = ap.parse_args()
    zstd = os.path.join(os.path.abspath(a.bin), "zstd")
    speed = os.path.join(os.path.abspath(a.bin), "zstd-speed")
    work = os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    corpus = B.make_file(os.path.join(work, "corpus-%d.bin" % a.size), a.size, seed=1)
    corpus19 = B.make_file(os.path.join(work, "corpus-%d.bin" % a.size19), a.size19, seed=1)
    out = os.path.join(work, "out.zst")
    back = os.path.join(work, "back.bin")
    print("zstd benchmark: corpus %d MiB (level 19: %d MiB), default workers %d, -T0 = %d"
          % (a.size >> 20, a.size19 >> 20, default_workers(), physical_cores()))

    parts = a.parts.split(",")
    for level, src in ((3, corpus), (19, corpus19)):
        decode_only = level == 3 and "d" in parts and "3" not in parts
        if str(level) not in parts and not decode_only:
            continue
        size = os.path.getsize(src)
        for label, flag, workers in (("default workers", [], default_workers()), ("-T0", ["-T0"], physical_cores())):
            if decode_only:
                break
            # level 19 spends its time compressing: one kind of destination
            # tells as much as two, at minutes per figure
            compress_pairs(zstd, speed, src, level, label, flag, workers, out,
                           a.pairs if level == 3 else 5, ("file", "null") if level == 3 else ("file",))
        if level == 3:
            B.run_tool([zstd, "-q", "-f", "-3", src, "-o", out], repeat=1)
            decompress_pairs(zstd, speed, out, back, a.pairs)
            write_behind_pairs(zstd, out, back, a.pairs)
            # The rusage of a child started from Python also counts the
            # interpreter image before exec, so the peak is taken by time(1).
            window = frame_window(zstd, out)
            for extra in ([], ["--no-asyncio"]):
                peak = peak_kib([zstd, "-q", "-d", "-f"] + extra + [out, "-o", back])
                print("decompression%s peak %.1f MiB, bound window %.0f MiB + 8 MiB: %s"
                      % (" " + extra[0] if extra else "", peak / 1024, window / 2**20,
                         "ok" if peak * 1024 <= window + (8 << 20) else "ABOVE"))

    if "r" in parts:
        many_small_files(zstd, work, a.files, a.pairs)
    for p in (out, back):
        if os.path.exists(p):
            os.remove(p)


def to_destination(command, kind, output):
    """Wall time of one run whose output goes to a kind of destination: a
    regular file (`output`, removed first: freeing the old pages is not the
    command's work), the null device, or a pipe read by cat.  command(name)
    gives the argv writing to that name, or to standard output for None."""
    if kind == "file":
        if os.path.exists(output):
            os.remove(output)
        return B.run_tool(command(output), repeat=1)[0]
    if kind == "null":
        with open(os.devnull, "wb") as null:
            return B.run_tool(command(None), stdout=null, repeat=1)[0]
    return B.run_tool(["sh", "-c", '"$0" "$@" | cat >/dev/null'] + command(None), repeat=1)[0]


def tool_to(argv):
    return lambda name: argv + (["-o", name] if name else ["-c"])


def compress_pairs(zstd, speed, src, level, label, flag, workers, out, pairs, kinds):
    """The tool against the library's streaming compression with the same
    workers, each a fresh process writing the frame to the same kind of
    destination, in alternated pairs; ratio = library time / tool time."""
    tool = tool_to([zstd, "-q", "-f", "-%d" % level] + flag + [src])

    def lib(kind):
        # a whole process as the tool is: it reads the source from the page
        # cache as it compresses, and starts and ends as the tool does
        return to_destination(lambda name: [speed, src, str(level), str(workers), "fresh", name or "-"], kind, out)

    for kind in kinds:
        to_destination(tool, kind, out)  # warm
        ratios = alternated(lambda: to_destination(tool, kind, out), lambda: lib(kind), pairs)
        figure_line("compress -%d %s to %s" % (level, label, "a file" if kind == "file" else "/dev/null"),
                    ratios, 0.95, True)


def library_decode(speed, frame, output):
    """Seconds of the library's streaming decompression in a fresh process
    that reads the frames from the file ("none": output discarded), timed
    as a whole process, as the tool is."""
    if output not in ("none", os.devnull) and os.path.exists(output):
        os.remove(output)
    return B.run_tool([speed, frame, "0", "0", "decode", output], repeat=1)[0]


def decompress_pairs(zstd, speed, frame, back, pairs):
    """Test and decompression into a file against the library decoding the
    same frame in a fresh process; ratio = library time / tool time."""
    for extra, name in (([], ""), (["--no-asyncio"], " --no-asyncio")):
        test = [zstd, "-q", "-t"] + extra + [frame]
        B.run_tool(test, repeat=1)  # warm
        ratios = alternated(lambda: B.run_tool(test, repeat=1)[0], lambda: library_decode(speed, frame, "none"),
                            pairs)
        figure_line("test -t%s vs streaming decode" % name, ratios, 0.95, True)
        tool = tool_to([zstd, "-q", "-f", "-d"] + extra + [frame])
        ratios = alternated(lambda: to_destination(tool, "file", back), lambda: library_decode(speed, frame, back),
                            pairs)
        figure_line("decompress into a file%s vs streaming decode" % name, ratios, 0.90, True)


# Where writing behind on a thread must pay, against writing in place
# (--no-asyncio): a file and a pipe take time per write, the null device none.
WRITE_BEHIND_BOUNDS = (("file", 0.97), ("pipe", 1.2), ("null", 0.97))


def write_behind_pairs(zstd, frame, back, pairs):
    """Decompression into each kind of destination, the default against
    --no-asyncio, in alternated pairs; ratio = --no-asyncio time / default."""
    for kind, bound in WRITE_BEHIND_BOUNDS:
        default = tool_to([zstd, "-q", "-f", "-d", frame])
        synchronous = tool_to([zstd, "-q", "-f", "-d", "--no-asyncio", frame])
        to_destination(default, kind, back)  # warm
        # into a pipe a run's time swings with where the reader is scheduled
        # (0.8-1.9 between single pairs here): more pairs steady the median
        n = max(pairs, 15) if kind == "pipe" else pairs
        ratios = alternated(lambda: to_destination(default, kind, back),
                            lambda: to_destination(synchronous, kind, back), n)
        figure_line("decompress into %s: default vs --no-asyncio" % {"file": "a file", "pipe": "a pipe",
                                                                       "null": "/dev/null"}[kind],
                    ratios, bound, True)


def many_small_files(zstd, work, count, pairs):
    """-r over `count` files of 1 KiB, against cp -p -r of the same tree: both
    read every file, write a new one beside it and carry mode and times over."""
    tree = os.path.join(work, "tree")
    marker = os.path.join(work, "tree-%d.done" % count)
    if not os.path.exists(marker):
        shutil.rmtree(tree, ignore_errors=True)
        rng = random.Random(7)
        for i in range(count):
            d = os.path.join(tree, "d%02d" % (i % 100))
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, "f%05d.txt" % i), "wb") as f:
                f.write(B.text_like(rng, 1024))
        open(marker, "w").close()
    work_tree = os.path.join(work, "tree-run")
    copy = os.path.join(work, "tree-copy")
    # Each side starts from the same state: a fresh copy of the tree in the
    # page cache, and no output of the previous run (removing it is not work
    # of the timed command).  Both are given names relative to the folder
    # they run in, as such a command usually is.
    shutil.rmtree(work_tree, ignore_errors=True)
    shutil.copytree(tree, work_tree)

    def run_cp():
        shutil.rmtree(copy, ignore_errors=True)
        return B.run_tool(["cp", "-p", "-r", "tree", "tree-copy"], repeat=1, cwd=work)[0]

    def run_zstd():
        for root, _, files in os.walk(work_tree):
            for f in files:
                if f.endswith(".zst"):
                    os.remove(os.path.join(root, f))
        return B.run_tool([zstd, "-q", "-r", "tree-run"], repeat=1, cwd=work)[0]

    run_cp(), run_zstd()  # warm the caches and the directories
    ratios = alternated(run_cp, run_zstd, pairs)
    figure_line("-r on %d files of 1 KiB, time vs cp -p -r" % count, ratios, 1.3, False)
    shutil.rmtree(work_tree, ignore_errors=True)
    shutil.rmtree(copy, ignore_errors=True)


if __name__ == "__main__":
    main()
