"""zstd -b and --train against the library, in alternated rounds.

1. The speeds `zstd -b1 -e3` reports, against the library compressing and
   decompressing the same bytes in memory the same way (best pass of about
   a second): one figure per level and direction, tool / library speed,
   within 0.9-1.1.  Both sides run on one pinned processor.
2. `zstd --train-fastcover=k=1000,d=8` on 10,000 files of 1 KiB against a
   fresh process reading the same files and training on their bytes: what
   the tool adds to the library's work (reference time / tool time); both
   dictionaries must be the same bytes."""
import argparse
import os
import random
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "frame"))
import benchlib  # noqa: E402

LINE = re.compile(r"^-(\d+)\s+(\d+) \(\s*[\d.]+\)\s+([\d.]+) MB/s\s+([\d.]+) MB/s")
LEVELS = (1, 2, 3)
# a fixed k and d: one training of a fifth of a second, so that loading the
# files is a visible share of the figure (the library's search takes 6 s)
TRAIN_K, TRAIN_D = 1000, 8


def tool_levels(zstd, path, first, last, seconds):
    out = subprocess.run([zstd, "-b%d" % first, "-e%d" % last, "-i%d" % seconds, "-q", path],
                         check=True, capture_output=True, text=True).stdout
    res = {}
    for line in out.splitlines():
        m = LINE.match(line)
        if m:
            res[int(m.group(1))] = (float(m.group(3)), float(m.group(4)))
    return res


def make_samples(d, count=10000, size=1024):
    if os.path.isdir(d) and len(os.listdir(d)) == count:
        return
    os.makedirs(d, exist_ok=True)
    rng = random.Random(11)
    words = "alpha beta gamma delta omega north south east west red green blue user id name".split()
    for n in range(count):
        text = []
        while sum(len(t) for t in text) < size:
            text.append('{"%s": %d, "%s": "%s"}\n' % (rng.choice(words), rng.randint(0, 9999),
                                                       rng.choice(words), rng.choice(words)))
        with open(os.path.join(d, "s%05d" % n), "w") as f:
            f.write("".join(text)[:size])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--size", type=int, default=64 << 20)
    ap.add_argument("--seconds", type=int, default=1)
    ap.add_argument("--rounds", type=int, default=benchlib.PAIRS)
    ap.add_argument("--cpu", type=int, default=None, help="processor to pin both sides to (default: the last one)")
    a = ap.parse_args()
    # Library and tool run on one pinned processor: on a shared machine a
    # process that wanders between processors measures the machine, not us.
    cpu = a.cpu if a.cpu is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    zstd = os.path.join(a.bin, "zstd")
    speed = os.path.join(a.bin, "zstd-bench-speed")
    data = benchlib.make_file(os.path.join(a.work, "zstd-bench-%d.dat" % a.size), a.size, seed=3)
    failed = False

    mb = a.size / 1e6
    ratios, lib_mbs, tool_mbs = {}, {}, {}
    for _ in range(a.rounds):
        lib = benchlib.library_speed([speed, "levels", data, str(LEVELS[0]), str(LEVELS[-1]), str(a.seconds)])
        tool = tool_levels(zstd, data, LEVELS[0], LEVELS[-1], a.seconds)
        for level in LEVELS:
            for idx, key in enumerate(("c", "d")):
                lib_speed = mb / lib[key + str(level)][0]
                ratios.setdefault((level, key), []).append(tool[level][idx] / lib_speed)
                lib_mbs.setdefault((level, key), []).append(lib_speed)
                tool_mbs.setdefault((level, key), []).append(tool[level][idx])
    for level in LEVELS:
        for key, label in (("c", "compress"), ("d", "decompress")):
            k = (level, key)
            detail = "library %.1f MB/s, tool %.1f MB/s (medians, %d rounds)" % (
                statistics.median(lib_mbs[k]), statistics.median(tool_mbs[k]), a.rounds)
            failed |= not benchlib.figure("-b%d %s, reported / library" % (level, label), ratios[k], 0.9,
                                          upper=1.1, detail=detail)

    sdir = os.path.join(a.work, "zstd-train-samples")
    make_samples(sdir)
    # directory order, as -r finds them; both sides then shuffle alike
    names = [os.path.join(sdir, n) for n in os.listdir(sdir)]
    listfile = os.path.join(a.work, "zstd-train-samples.list")
    with open(listfile, "w") as f:
        f.write("\n".join(names) + "\n")
    out = os.path.join(a.work, "zstd-train.dict")
    ref_out, kept = out + ".lib", out + ".lib.kept"

    def fresh():
        # each run writes a file that is not there yet; the reference's
        # last dictionary is kept
        if os.path.exists(out):
            os.remove(out)
        if os.path.exists(ref_out):
            os.replace(ref_out, kept)
    ref = [speed, "train", listfile, ref_out, str(TRAIN_K), str(TRAIN_D)]
    tool = [zstd, "-q", "-T1", "--train-fastcover=k=%d,d=%d" % (TRAIN_K, TRAIN_D), "-r", sdir, "-o", out]
    refs, tools, peaks = benchlib.alternate(ref, tool, pairs=max(a.rounds, 7), before=fresh)
    with open(out, "rb") as f, open(kept, "rb") as g:
        if f.read() != g.read():
            sys.exit("zstd --train-fastcover: %s and %s differ" % (out, kept))
    failed |= not benchlib.ratio_figure("--train-fastcover, 10000 x 1 KiB", refs, tools, 0.85, peaks=peaks)
    for f in (out, kept):
        os.remove(f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
