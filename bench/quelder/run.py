#!/usr/bin/env python3
"""quelder in tree mode against libxml2 doing the same work in a fresh
process (parse through read callbacks and free; plus the save to a file; gzip
input through zlib), in alternated pairs on a 60 MB record file, and the
per-file overhead on 10,000 files of about 1 KB (bound 10 us).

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

    size = os.path.getsize(big)
    failed = False

    def pair(label, ref, tool, bound, fresh=None):
        refs, tools, peaks = B.alternate(ref, tool, before=fresh, env=env)
        return B.ratio_figure(label, refs, tools, bound, size, peaks)

    failed |= not pair("--noout parse (60 MB)", [speed, "parse", big], [tool, "--noout", big], 0.87)
    faults = first_touch([tool, "--noout", big], env)
    if faults:
        # a fresh process has the kernel supply every page of its tree
        print("    fresh process: %d minor page faults (%.0f MiB first touched), system %.2f s of"
              " user+system %.2f s" % (faults[0], faults[0] * 4096 / 1048576, faults[1],
                                       faults[1] + faults[2]), flush=True)
    saved, ref_saved = os.path.join(a.work, "quelder-saved.xml"), os.path.join(a.work, "quelder-ref-saved.xml")

    def no_saves():
        for f in (saved, ref_saved):
            if os.path.exists(f):
                os.remove(f)
    failed |= not pair("save to a file (60 MB)", [speed, "save", big, ref_saved], [tool, "-o", saved, big], 0.83,
                       no_saves)
    no_saves()
    failed |= not pair("gzip input, --noout", [speed, "gunzip", gz], [tool, "--noout", gz], 0.83)

    names = [os.path.join(small, "f%d.xml" % i) for i in range(count)]
    refs, tools, peaks = B.alternate([speed, "many", small, str(count)], [tool, "--noout"] + names, env=env)
    failed |= not B.figure("10000 small files, --noout", [(t - r) / count * 1e6 for r, t in zip(refs, tools)],
                           10, higher=False, unit=" us/file",
                           detail="ref %.3f s, tool %.3f s" % (min(refs), min(tools)))

    tree = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tree.py")
    failed |= subprocess.run([sys.executable, tree, "--bin", a.bin, "--work", a.work]).returncode != 0
    stream = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stream.py")
    if os.path.exists(stream):
        failed |= subprocess.run([sys.executable, stream, "--bin", a.bin, "--work", a.work] + a.stream_args).returncode != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
