#!/usr/bin/env python3
"""quelder in tree mode against libxml2's in-memory speed on the same data:
--noout parse, serialisation to the null device and gzip input on a 60 MB
record file, and the per-file overhead on 10,000 files of about 1 KB.

usage: run.py --bin DIR --work DIR"""
import argparse
import gzip
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame"))
import benchlib as B  # noqa: E402

WORDS = B.WORDS


def record(rng, i):
    text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 30)))
    return ('<record id="%d" kind="%s"><name>%s %s</name><value>%d.%02d</value><text>%s</text></record>\n'
            % (i, rng.choice(("a", "b", "c")), rng.choice(WORDS), rng.choice(WORDS),
               rng.randint(0, 99999), rng.randint(0, 99), text))


def make_records(path, size, seed=7):
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return path
    rng = random.Random(seed)
    with open(path + ".part", "w") as f:
        f.write('<?xml version="1.0"?>\n<records>\n')
        n, i = 0, 0
        while n < size:
            r = record(rng, i)
            f.write(r)
            n += len(r)
            i += 1
        f.write("</records>\n")
    os.replace(path + ".part", path)
    return path


def make_small(folder, count, seed=11):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(seed)
    for i in range(count):
        p = os.path.join(folder, "f%d.xml" % i)
        if os.path.exists(p):
            continue
        body = ""
        while len(body) < 950:
            body += record(rng, len(body))
        with open(p, "w") as f:
            f.write('<?xml version="1.0"?>\n<records>\n%s</records>\n' % body)


def first_touch(argv, env):
    """(minor page faults, system s, user s) of one run, from GNU time; None without it."""
    if not os.path.exists("/usr/bin/time"):
        return None
    fd, out = tempfile.mkstemp(prefix="faults-")
    os.close(fd)
    try:
        subprocess.run(["/usr/bin/time", "-q", "-f", "%R %S %U", "-o", out] + argv, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(out) as f:
            fields = f.read().split()[-3:]
        return int(fields[0]), float(fields[1]), float(fields[2])
    finally:
        os.remove(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    a, a.stream_args = ap.parse_known_args()
    tool = os.path.join(a.bin, "quelder")
    speed = os.path.join(a.bin, "quelder-speed")
    os.makedirs(a.work, exist_ok=True)
    big = make_records(os.path.join(a.work, "records.xml"), 60 * 1000 * 1000)
    gz = big + ".gz"
    if not os.path.exists(gz):
        with open(big, "rb") as f, gzip.open(gz + ".part", "wb", 6) as g:
            g.write(f.read())
        os.replace(gz + ".part", gz)
    count = 10000
    small = os.path.join(a.work, "small")
    make_small(small, count)
    env = {"PATH": "/usr/bin:/bin", "XML_CATALOG_FILES": ""}

    lib = B.library_speed([speed, big, gz, small, str(count)])
    size = os.path.getsize(big)

    def line(label, libkey, argv, bound):
        t, peak = B.run_tool(argv, env=env)
        ratio = t / lib[libkey][0]
        B.ratio_line(label, lib[libkey][0], t, size, peak, 1.0 / bound)
        print("    time ratio tool/library %.3f (bound %.2f)" % (ratio, bound), flush=True)

    line("--noout parse", "parse", [tool, "--noout", big], 1.15)
    t, _ = B.run_tool([tool, "--noout", big], env=env)
    print("    against the library's first parse in a fresh process: time ratio %.3f"
          % (t / lib["parse_first"][0]), flush=True)
    faults = first_touch([tool, "--noout", big], env)
    if faults:
        # the best library parse reuses pages an earlier pass faulted in; the
        # tool, a fresh process, has the kernel supply every page of its tree
        print("    fresh process: %d minor page faults (%.0f MiB first touched), system %.2f s of"
              " user+system %.2f s" % (faults[0], faults[0] * 4096 / 1048576, faults[1],
                                       faults[1] + faults[2]), flush=True)
    line("serialise to the null device", "parse_save", [tool, "-o", os.devnull, big], 1.2)
    line("gzip input, --noout", "gunzip_parse", [tool, "--noout", gz], 1.2)

    names = [os.path.join(small, "f%d.xml" % i) for i in range(count)]
    t, peak = B.run_tool([tool, "--noout"] + names, env=env)
    t0, _ = B.run_tool([tool, "--noout", names[0]], env=env)
    per_file = (t - t0 - lib["small_parse"][0]) / (count - 1) * 1e6
    print("%-40s tool %.3f s  library %.3f s  overhead %.1f us/file (bound 50)  peak %.1f MiB"
          % ("10000 small files, --noout", t, lib["small_parse"][0], per_file, peak / 1024), flush=True)

    tree = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tree.py")
    subprocess.run([sys.executable, tree, "--bin", a.bin, "--work", a.work], check=True)
    stream = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stream.py")
    if os.path.exists(stream):
        subprocess.run([sys.executable, stream, "--bin", a.bin, "--work", a.work] + a.stream_args, check=True)


if __name__ == "__main__":
    main()
