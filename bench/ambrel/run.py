#!/usr/bin/env python3
"""ambrel against libxml2's catalog module doing the same work in a fresh
process, on a catalog of 50,000 system entries: one lookup (load, resolve,
print, free), and 1,000 --add edits written to a file in the same directory
(load, add, write, free).  Each figure is reference time / tool time over
alternated pairs; the outputs of both sides must be the same bytes."""
import argparse
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame"))
import benchlib  # noqa: E402

ENTRIES = 50000
ADDS = 1000


def system_id(i):
    return "http://example.org/dtd/%05d/schema-%d.dtd" % (i, i * 7919 % 100003)


def make_catalog(path):
    if os.path.exists(path):
        return
    rng = random.Random(7)
    order = list(range(ENTRIES))
    rng.shuffle(order)
    with open(path + ".part", "w") as f:
        f.write('<?xml version="1.0"?>\n<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">\n')
        for i in order:
            f.write('  <system systemId="%s" uri="file:///local/dtd/%05d.dtd"/>\n' % (system_id(i), i))
        f.write("</catalog>\n")
    os.replace(path + ".part", path)


def same_bytes(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    work = os.path.join(os.path.abspath(a.work), "ambrel")
    os.makedirs(work, exist_ok=True)
    base = os.path.join(work, "catalog-50k.xml")
    make_catalog(base)
    env = {"PATH": "/usr/bin:/bin", "XML_CATALOG_FILES": os.path.join(work, "none.xml")}
    ambrel = os.path.join(a.bin, "ambrel")
    speed = os.path.join(a.bin, "ambrel-speed")
    failed = False

    wanted = system_id(ENTRIES - 1)
    ref, tool = [speed, "lookup", base, wanted], [ambrel, base, wanted]
    outs = [subprocess.run(argv, env=env, check=True, capture_output=True).stdout for argv in (ref, tool)]
    if not outs[0] or outs[0] != outs[1]:
        sys.exit("ambrel lookup: the tool printed %r, the library %r" % (outs[1], outs[0]))
    refs, tools, peaks = benchlib.alternate(ref, tool, env=env)
    failed |= not benchlib.ratio_figure("lookup, 50,000 entries", refs, tools, 0.90, peaks=peaks)

    adds = [("system", "http://example.org/added/%04d.dtd" % i, "file:///local/added/%04d.dtd" % i)
            for i in range(ADDS)]
    edited, ref_out = os.path.join(work, "edited.xml"), os.path.join(work, "reference.xml")
    kept = ref_out + ".kept"
    ref = [speed, "add", base, ref_out] + [v for t in adds for v in t]
    tool = [ambrel, "--noout"] + [v for t in adds for v in ("--add",) + t] + [edited]

    def fresh():
        # each run writes a file that is not there yet, and the tool edits
        # the catalog as generated; the reference's last output is kept
        if os.path.exists(ref_out):
            os.replace(ref_out, kept)
        shutil.copyfile(base, edited)
    refs, tools, peaks = benchlib.alternate(ref, tool, before=fresh, env=env)
    if not same_bytes(kept, edited):
        sys.exit("ambrel --add: %s and %s differ" % (edited, kept))
    failed |= not benchlib.ratio_figure("1,000 --add edits saved", refs, tools, 0.90, peaks=peaks)
    for f in (edited, kept):
        os.remove(f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
