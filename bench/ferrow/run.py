#!/usr/bin/env python3
"""ferrow against the library's in-memory XML_Parse, on a generated record
document of 100 MB and one just under 2^30 bytes (the largest a whole-file
read hands the parser in one piece).  Prints per mode the speeds, the ratio
and the peak memory; the bounds are on tool time over library time."""
import argparse
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame"))
import benchlib  # noqa: E402

WORDS = benchlib.WORDS
KINDS = ("alpha", "beta", "gamma", "delta")


def record(rng, i):
    note = " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 30)))
    if rng.random() < 0.2:
        note += " &amp; &lt;more&gt;"
    return ('<record id="r%d" kind="%s" score="%d">\n  <name>%s %s</name>\n  <value>%d</value>\n'
            '  <note>%s</note>\n  <?audit checked?>\n</record>\n'
            % (i, rng.choice(KINDS), rng.randint(0, 999), rng.choice(WORDS), rng.choice(WORDS),
               rng.randint(0, 1 << 30), note))


def make_document(path, size, seed=7):
    """Writes a well-formed record document of exactly `size` bytes."""
    if os.path.exists(path) and os.path.getsize(path) == size:
        return path
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    rng = random.Random(seed)
    head, tail = '<?xml version="1.0" encoding="UTF-8"?>\n<records>\n', "</records>\n"
    left = size - len(head) - len(tail)
    i = 0
    with open(path + ".part", "w") as f:
        f.write(head)
        chunk, n = [], 0
        while True:
            r = record(rng, i)
            if len(r) > left:
                break
            chunk.append(r)
            n += len(r)
            left -= len(r)
            i += 1
            if n > 1 << 20:
                f.write("".join(chunk))
                chunk, n = [], 0
        f.write("".join(chunk))
        f.write("\n" * left)
        f.write(tail)
    os.replace(path + ".part", path)
    return path


def peak_kib(argv):
    """Peak memory of one run, measured from a small parent: a child started
    from Python carries the interpreter's own peak into its figure."""
    if not os.path.exists("/usr/bin/time"):
        return None
    p = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.exit("benchmark command failed: %s\n%s" % (" ".join(argv), p.stderr))
    return int(p.stderr.strip().splitlines()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--skip-large", action="store_true", help="only the 100 MB document")
    a = ap.parse_args()
    work = os.path.join(os.path.abspath(a.work), "ferrow")
    tool = os.path.join(a.bin, "ferrow")
    speed = os.path.join(a.bin, "ferrow-speed")
    docs = [("records-100MB", 100 * 1000 * 1000, 3)]
    if not a.skip_large:
        docs.append(("records-2^30-4KiB", (1 << 30) - 4096, 1))
    modes = [
        ("-t (whole, no output)", ["-t"], 1.15),
        ("-r (streamed, no output)", ["-r"], 1.15),
        ("canonical -d", ["-d", "{out}"], 2.0),
        ("copy -c -d", ["-c", "-d", "{out}"], None),
        ("meta -m -d", ["-m", "-d", "{out}"], None),
    ]
    failed = False
    for name, size, repeat in docs:
        path = make_document(os.path.join(work, name + ".xml"), size)
        lib = benchlib.library_speed([speed, path, "1.0" if repeat > 1 else "0"])["parse"][0]
        print("%s: %d bytes, library XML_Parse %.3f s" % (name, size, lib), flush=True)
        for label, args, bound in modes:
            out = os.path.join(work, "out")
            os.makedirs(out, exist_ok=True)
            argv = [tool] + [x.replace("{out}", out) for x in args] + [path]
            t, peak = benchlib.run_tool(argv, repeat=repeat)
            if "-d" not in args:  # small figures, where the interpreter's share shows
                peak = peak_kib(argv) or peak
            shutil.rmtree(out)
            slower = t / lib
            benchlib.ratio_line("  " + label, lib, t, size, peak,
                                bound=1.0 / bound if bound else None)
            print("    tool time / library time %.3f%s" % (
                slower, "" if bound is None else (" (bound %.2f: %s)" % (bound, "ok" if slower <= bound else "ABOVE"))),
                flush=True)
            if bound is not None and slower > bound:
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
