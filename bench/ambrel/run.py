#!/usr/bin/env python3
"""ambrel against libxml2's catalog module on a catalog of 50,000 system
entries: one lookup per run (load plus resolve), and 1,000 --add edits saved
in one run.  The tool's figure includes process start-up."""
import argparse
import os
import random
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    work = os.path.join(os.path.abspath(a.work), "ambrel")
    os.makedirs(work, exist_ok=True)
    base = os.path.join(work, "catalog-50k.xml")
    make_catalog(base)
    size = os.path.getsize(base)
    env = {"PATH": "/usr/bin:/bin", "XML_CATALOG_FILES": os.path.join(work, "none.xml")}

    wanted = system_id(ENTRIES - 1)
    adds = [("system", "http://example.org/added/%04d.dtd" % i, "file:///local/added/%04d.dtd" % i)
            for i in range(ADDS)]
    adds_file = os.path.join(work, "adds.tsv")
    with open(adds_file, "w") as f:
        f.writelines("\t".join(t) + "\n" for t in adds)
    lib = benchlib.library_speed([os.path.join(a.bin, "ambrel-speed"), base, wanted, adds_file,
                                  os.path.join(work, "lib-out.xml")])

    ambrel = os.path.join(a.bin, "ambrel")
    t, peak = benchlib.run_tool([ambrel, base, wanted], env=env)
    benchlib.ratio_line("lookup, 50,000 entries", lib["lookup"][0], t, size, peak)
    print("    library %.3f s, tool %.3f s" % (lib["lookup"][0], t))

    edited = os.path.join(work, "edited.xml")
    # each run starts from a fresh copy of the same catalog
    argv = ["/bin/sh", "-c", 'cp "$1" "$2" && shift 2 && exec "$@"', "sh", base, edited, ambrel, "--noout"]
    for typ, orig, repl in adds:
        argv += ["--add", typ, orig, repl]
    argv.append(edited)
    t, peak = benchlib.run_tool(argv, env=env)
    benchlib.ratio_line("1,000 --add edits saved, 50,000 entries", lib["add"][0], t, size, peak)
    print("    library %.3f s, tool %.3f s" % (lib["add"][0], t))


if __name__ == "__main__":
    main()
