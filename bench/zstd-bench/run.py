"""zstd -b and --train against the library measured here in the same run.

1. The speeds `zstd -b1 -e3` reports, against the library compressing and
   decompressing the same bytes in memory: both directions within 0.9-1.1.
2. `zstd --train-fastcover` on 10,000 files of 1 KiB, against the library
   trainer on the same bytes already loaded: what loading adds."""
import argparse
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "frame"))
import benchlib  # noqa: E402

LINE = re.compile(r"^-(\d+)\s+(\d+) \(\s*[\d.]+\)\s+([\d.]+) MB/s\s+([\d.]+) MB/s")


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
    ap.add_argument("--seconds", type=int, default=2)
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--cpu", type=int, default=None, help="processor to pin both sides to (default: the last one)")
    a = ap.parse_args()
    # Library and tool run on one pinned processor: on a shared machine a
    # process that wanders between processors measures the machine, not us.
    cpu = a.cpu if a.cpu is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    zstd = os.path.join(a.bin, "zstd")
    speed = os.path.join(a.bin, "zstd-bench-speed")
    data = benchlib.make_file(os.path.join(a.work, "zstd-bench-%d.dat" % a.size), a.size, seed=3)

    # alternate library and tool, best of each, so load on the machine
    # shifts both alike
    lib, tool = {}, {}
    for _ in range(a.rounds):
        for k, v in benchlib.library_speed([speed, "levels", data, "1", "3", str(a.seconds)]).items():
            lib[k] = min(lib.get(k, v), v)
        for k, v in tool_levels(zstd, data, 1, 3, a.seconds).items():
            old = tool.get(k, v)
            tool[k] = (max(old[0], v[0]), max(old[1], v[1]))
    mb = a.size / 1e6
    for level in (1, 2, 3):
        for k, (label, idx) in enumerate((("compress", 0), ("decompress", 1))):
            lib_s = lib[("c" if k == 0 else "d") + str(level)][0]
            tool_s = mb / tool[level][idx]
            r = benchlib.ratio_line("-b%d %s (reported speed)" % (level, label), lib_s, tool_s, a.size)
            print("    %s" % ("ok, within 0.9-1.1" if 0.9 <= r <= 1.1 else "OUTSIDE 0.9-1.1"))

    sdir = os.path.join(a.work, "zstd-train-samples")
    make_samples(sdir)
    # directory order, as -r finds them; both sides then shuffle alike
    names = [os.path.join(sdir, n) for n in os.listdir(sdir)]
    listfile = os.path.join(a.work, "zstd-train-samples.list")
    with open(listfile, "w") as f:
        f.write("\n".join(names) + "\n")
    out = os.path.join(a.work, "zstd-train.dict")
    lib_train, tool_train, peak = 1e300, 1e300, 0
    for _ in range(a.rounds):
        lib_train = min(lib_train, benchlib.library_speed([speed, "train", listfile, out + ".lib"])["train"][0])
        t, p = benchlib.run_tool([zstd, "-q", "-f", "-T1", "--train-fastcover", "-r", sdir, "-o", out], repeat=1)
        tool_train, peak = min(tool_train, t), max(peak, p)
    same = open(out, "rb").read() == open(out + ".lib", "rb").read()
    extra = tool_train - lib_train
    limit = max(0.10 * lib_train, 1.0)
    print("%-40s library %8.3f s  tool %8.3f s  loading adds %.3f s (limit %.3f s: %s)  peak %.1f MiB" % (
        "--train-fastcover, 10000 x 1 KiB", lib_train, tool_train, extra, limit,
        "ok" if extra < limit else "ABOVE limit", peak / 1024))
    print("    dictionaries %s" % ("identical (same bytes trained)" if same else "DIFFER"))


if __name__ == "__main__":
    main()
