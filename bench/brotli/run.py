#!/usr/bin/env python3
"""brotli against the library's streaming coder doing the same work in a
fresh process, on a generated 200 MiB input: compression at -q 1 and -q 5
into a file and decompression of both to the null device, as time ratios of
alternated pairs; then the tool's peak memory through a pipe at qualities
and windows that keep a window (-q 5 -w 22 for 200 MiB and 2 GiB, -q 11
-w 24 for 40 and 80 MiB), which must stay the same: bounded by the window,
not the input.

usage: run.py --bin DIR --work DIR
"""
import argparse
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame"))
import benchlib  # noqa: E402

MIB = 1 << 20
SIZE = 200 * MIB
WINDOW = 24  # what the tool chooses for an input of this size


def feed(pipe, source, total):
    with open(source, "rb") as f:
        left = total
        while left > 0:
            block = f.read(min(left, 4 * MIB))
            if not block:
                f.seek(0)
                continue
            pipe.write(block)
            left -= len(block)
    pipe.close()


def peak_through_pipe(peak, tool, args, source, total):
    """Feeds `total` bytes (`source` over and over) to the tool's standard
    input; returns the tool's own peak RSS in KiB."""
    p = subprocess.Popen([peak, tool] + args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    writer = threading.Thread(target=feed, args=(p.stdin, source, total))
    writer.start()
    err = p.stderr.read().decode(errors="replace")
    p.wait()
    writer.join()
    if p.returncode != 0 or not err.startswith("peak "):
        sys.exit("benchmark command failed: %s\n%s" % (" ".join([tool] + args), err))
    return int(err.split()[1])


def flat(label, peak, tool, args, source, small, large):
    """The tool's peak memory fed `large` bytes over that fed `small` through
    a pipe (no size hint: the window is all the encoder knows), in one pair:
    peaks do not vary from run to run the way times do."""
    lo = peak_through_pipe(peak, tool, args, source, small)
    hi = peak_through_pipe(peak, tool, args, source, large)
    return benchlib.figure(label, [(hi - 1024) / lo], 1.05, higher=False,
                           detail="%.1f MiB for %d MiB, %.1f MiB for %d MiB (one pair, less 1 MiB of slack)"
                           % (lo / 1024, small // MIB, hi / 1024, large // MIB))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--skip-q11", action="store_true", help="leave out the slow -q 11 memory figure")
    a = ap.parse_args()
    tool = os.path.join(a.bin, "brotli")
    speed = os.path.join(a.bin, "brotli-speed")
    peak = os.path.join(a.bin, "brotli-peak")
    os.makedirs(a.work, exist_ok=True)
    data = benchlib.make_file(os.path.join(a.work, "brotli-input-200m"), SIZE, seed=1)
    print("brotli: %d MiB generated input, window %d" % (SIZE // MIB, WINDOW), flush=True)
    failed = False
    for q in (1, 5):
        packed = os.path.join(a.work, "brotli-input-200m.q%d.br" % q)
        ref_out = packed + ".ref"

        def fresh():
            for f in (packed, ref_out):
                if os.path.exists(f):
                    os.remove(f)
        compress = [tool, "-q", str(q), "-w", str(WINDOW), "-o", packed, data]
        ref = [speed, "-q", str(q), "-w", str(WINDOW), data, ref_out]
        refs, tools, peaks = benchlib.alternate(ref, compress, before=fresh)
        failed |= not benchlib.ratio_figure("compress -q %d -w %d" % (q, WINDOW), refs, tools, 0.90, SIZE, peaks)
        fresh_ref = ref_out
        if os.path.exists(fresh_ref):
            os.remove(fresh_ref)
        refs, tools, peaks = benchlib.alternate([speed, "-d", packed], [tool, "-d", "-c", packed])
        failed |= not benchlib.ratio_figure("decompress (-q %d stream)" % q, refs, tools, 0.90, SIZE, peaks)
        os.remove(packed)
    failed |= not flat("peak -q 5 -w 22, 2 GiB / 200 MiB", peak, tool, ["-q", "5", "-w", "22", "-c"],
                       data, SIZE, 2048 * MIB)
    if not a.skip_q11:
        # at -q 11 the encoder's own buffers still grow past the 16 MiB window
        # up to about 40 MiB of input (216 MiB at 20 MiB, 251 at 40 and at 60)
        failed |= not flat("peak -q 11 -w 24, 80 MiB / 40 MiB", peak, tool, ["-q", "11", "-w", "24", "-c"],
                           data, 40 * MIB, 80 * MIB)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
