#!/usr/bin/env python3
"""quelder in tree mode against libxml2 doing the same work as a fresh
process: parse with the tool's options and free the tree (--noout), and the
same with a save to a file (-o).  Alternated pairs of whole-process wall
times; ratio = library time / tool time.

usage: tree.py --bin DIR --work DIR [--pairs N] [--size BYTES]"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "frame"))
import benchlib as B  # noqa: E402
from pairs import alternated, figure_line  # noqa: E402
from run import make_records  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--pairs", type=int, default=7)
    ap.add_argument("--size", type=int, default=60 * 1000 * 1000)
    a = ap.parse_args()
    tool = os.path.join(os.path.abspath(a.bin), "quelder")
    lib = os.path.join(os.path.abspath(a.bin), "quelder-tree-speed")
    os.makedirs(a.work, exist_ok=True)
    big = make_records(os.path.join(a.work, "records.xml"), a.size)
    out = os.path.join(a.work, "tree-out.xml")
    env = {"PATH": "/usr/bin:/bin", "XML_CATALOG_FILES": ""}

    def timed(argv):
        if os.path.exists(out):
            os.remove(out)
        return B.run_tool(argv, env=env, repeat=1)[0]

    failed = False
    for label, targs, largs in (("--noout", ["--noout", big], [big]),
                                ("save to a file", ["-o", out, big], [big, out])):
        timed([tool] + targs)  # warm
        ratios = alternated(lambda: timed([tool] + targs), lambda: timed([lib] + largs), a.pairs)
        failed |= not figure_line("tree mode %s vs parse + free%s" % (label, " + save" if "-o" in targs else ""),
                                  ratios, 0.95, True)
    if os.path.exists(out):
        os.remove(out)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
