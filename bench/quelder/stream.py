#!/usr/bin/env python3
"""quelder stream mode against the library's own reader loop.

On a generated 60 MB record file: `--stream --noout` time as a ratio of the
library's text reader reading the same file through read callbacks in a
fresh process, in alternated pairs (bound: the tool takes at most 1.15 times
as long), and the peak memory of stream mode against tree mode. On a generated 1 GiB document: the peak memory of `--stream --noout`
(bound: under 32 MiB).

usage: stream.py --bin DIR --work DIR
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame"))
import benchlib  # noqa: E402

WORDS = benchlib.WORDS


def records(rng, first, count):
    """`count` record elements with numbered ids, attributes and text."""
    out = []
    for i in range(first, first + count):
        text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(5, 30)))
        out.append('<record id="r%d" kind="%s"><name>%s %s</name><value unit="ms">%d</value>'
                   "<note>%s</note><tags><tag>%s</tag><tag>%s</tag></tags></record>\n"
                   % (i, rng.choice(("a", "b", "c")), rng.choice(WORDS), rng.choice(WORDS),
                      rng.randint(0, 1 << 30), text, rng.choice(WORDS), rng.choice(WORDS)))
    return "".join(out).encode()


def make_records_file(path, size, seed=7):
    """A document of about `size` bytes: one root holding records. Kept when
    present; the same arguments always give the same bytes."""
    if os.path.exists(path):
        return path
    rng = random.Random(seed)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".part", "wb") as f:
        f.write(b'<?xml version="1.0"?>\n<records>\n')
        written, n = 0, 0
        while written < size:
            block = records(rng, n, 1000)
            f.write(block)
            written += len(block)
            n += 1000
        f.write(b"</records>\n")
    os.replace(path + ".part", path)
    return path


def make_large_file(path, size, seed=11):
    """A document of about `size` bytes made of one 4 MiB block of records
    written again and again (the reader's memory does not depend on variety)."""
    if os.path.exists(path):
        return path
    rng = random.Random(seed)
    block = b""
    while len(block) < 4 << 20:
        block += records(rng, len(block), 1000)
    with open(path + ".part", "wb") as f:
        f.write(b'<?xml version="1.0"?>\n<records>\n')
        for _ in range(max(1, size // len(block))):
            f.write(block)
        f.write(b"</records>\n")
    os.replace(path + ".part", path)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--skip-large", action="store_true", help="leave out the 1 GiB document")
    a = ap.parse_args()
    tool = os.path.join(a.bin, "quelder")
    speed = os.path.join(a.bin, "quelder_stream_speed")
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "XML_CATALOG_FILES": ""}

    data = make_records_file(os.path.join(a.work, "quelder-records-60m.xml"), 60_000_000)
    size = os.path.getsize(data)
    refs, tools, peaks = benchlib.alternate([speed, data], [tool, "--stream", "--noout", data], env=env)
    failed = not benchlib.ratio_figure("--stream --noout (60 MB)", refs, tools, 1 / 1.15, size, peaks)
    _, peak_tree, _ = benchlib.run_once([tool, "--noout", data], env=env)
    print("%-36s stream %.1f MiB  tree %.1f MiB" % ("peak memory (60 MB)", max(peaks) / 1024, peak_tree / 1024),
          flush=True)

    if not a.skip_large:
        big = make_large_file(os.path.join(a.work, "quelder-records-1g.xml"), 1 << 30)
        t_big, peak_big, _ = benchlib.run_once([tool, "--stream", "--noout", big], env=env)
        failed |= not benchlib.figure("--stream --noout peak (1 GiB)", [peak_big / 1024], 32, higher=False,
                                      unit=" MiB", detail="one run, %.1f s" % t_big)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
