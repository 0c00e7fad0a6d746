#!/usr/bin/env python3
"""ferrow against the library doing the same work in a fresh process, on a
generated record document of 100 MB and one just under 2^30 bytes (the
largest a whole-file read hands the parser in one piece): the parse alone for
-t and -r (read the same way), and for the writers the parse plus a plain
buffered write of the very bytes the tool writes, to a file in the same
directory.  Each figure is reference time / tool time over alternated pairs.
The writers have a second figure against the library with the very handlers
of the output type registered, each doing nothing, plus the same write:
that reference pays what the library spends on reporting the events, so
the figure shows what the tool's own handlers add."""
import argparse
import os
import random
import shutil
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--skip-large", action="store_true", help="only the 100 MB document")
    ap.add_argument("--modes", help="comma-separated mode names to run (default all)")
    a = ap.parse_args()
    work = os.path.join(os.path.abspath(a.work), "ferrow")
    tool = os.path.join(a.bin, "ferrow")
    speed = os.path.join(a.bin, "ferrow-speed")
    docs = [("records-100MB", "100MB", 100 * 1000 * 1000, None)]
    if not a.skip_large:
        # the whole-file read at its limit; the writers' figures come from the
        # smaller document (meta output would be 8 GiB here)
        docs.append(("records-2^30-4KiB", "1GiB", (1 << 30) - 4096, ("t", "d")))
    # name, tool options, reference options, bound on reference time / tool
    # time, the output type whose handlers the second reference registers
    modes = [
        ("t", "-t (whole, no output)", ["-t"], [], 0.87, None),
        ("r", "-r (streamed, no output)", ["-t", "-r"], ["-r", "32768"], 0.87, None),
        ("d", "canonical -d", [], [], 0.90, "canonical"),
        ("c", "copy -c -d", ["-c"], [], 0.90, "copy"),
        ("m", "meta -m -d", ["-m"], [], 1 / 1.5, "meta"),
    ]
    wanted = set(a.modes.split(",")) if a.modes else None
    failed = False
    out = os.path.join(work, "out")
    for name, tag, size, only in docs:
        path = make_document(os.path.join(work, name + ".xml"), size)
        print("%s: %d bytes" % (name, size), flush=True)
        for key, label, args, ref_args, bound, events in modes:
            if (only and key not in only) or (wanted and key not in wanted):
                continue
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            argv = [tool] + args + [path]
            ref = [speed] + ref_args + [path]
            made = os.path.join(out, os.path.basename(path))
            keep = os.path.join(out, "expected")
            if key not in ("t", "r"):
                # the reference writes the very bytes the tool writes
                argv[1:1] = ["-d", out]
                benchlib.run_once(argv)
                os.replace(made, keep)
                ref += [keep, os.path.join(out, "reference")]

            def fresh():
                for f in (made, os.path.join(out, "reference")):
                    if os.path.exists(f):
                        os.remove(f)
            refs, tools, peaks = benchlib.alternate(ref, argv, before=fresh)
            extra = ""
            if os.path.exists(keep):
                extra = " (%.0f MB out)" % (os.path.getsize(keep) / 1e6)
            failed |= not benchlib.ratio_figure("%s %s%s" % (tag, label, extra), refs, tools, bound, size, peaks)
            if events:
                with_events = [speed, "-e", events] + ref[1:]
                refs, tools, peaks = benchlib.alternate(with_events, argv, before=fresh)
                failed |= not benchlib.ratio_figure("%s %s, the tool's handlers" % (tag, label), refs, tools,
                                                    bound, size, peaks)
            shutil.rmtree(out)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
