#!/usr/bin/env python3
"""brotli against the library's one-shot calls on a generated 200 MiB input,
in the same run: compression at -q 1 and -q 5 and decompression of both, as
speed ratios; then the tool's peak memory at -q 1 -w 22 for 200 MiB and
2 GiB inputs, which must be the same (bounded by the window, not the input).

usage: run.py --bin DIR --work DIR
"""
import argparse
import os
import subprocess
import sys
import threading
import time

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


def timed(peak, argv, repeat=3, before=None):
    """Best wall time of `repeat` runs and the peak RSS in KiB of the tool
    itself, measured through the small launcher; `before` runs ahead of each."""
    best, top = 1e300, 0
    for _ in range(repeat):
        if before:
            before()
        t0 = time.perf_counter()
        r = subprocess.run([peak] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        t = time.perf_counter() - t0
        if r.returncode != 0 or "peak " not in r.stderr:
            sys.exit("benchmark command failed: %s\n%s" % (" ".join(argv), r.stderr))
        best, top = min(best, t), max(top, int(r.stderr.split()[-1]))
    return best, top


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    tool = os.path.join(a.bin, "brotli")
    speed = os.path.join(a.bin, "brotli-speed")
    peak = os.path.join(a.bin, "brotli-peak")
    os.makedirs(a.work, exist_ok=True)
    data = benchlib.make_file(os.path.join(a.work, "brotli-input-200m"), SIZE, seed=1)
    print("brotli: %d MiB generated input, window %d" % (SIZE // MIB, WINDOW), flush=True)
    failed = False
    for q in (1, 5):
        lib = benchlib.library_speed([speed, data, str(q), str(WINDOW)])
        packed = os.path.join(a.work, "brotli-input-200m.q%d.br" % q)
        if os.path.exists(packed):
            os.remove(packed)
        compress = [tool, "-q", str(q), "-w", str(WINDOW), "-o", packed, data]
        best, top = timed(peak, compress, before=lambda: os.path.exists(packed) and os.remove(packed))
        r = benchlib.ratio_line("compress -q %d" % q, lib["compress-q%d" % q][0], best, SIZE, top, 0.90)
        failed |= r < 0.90
        # library and tool by turns, so that both see the same load
        lib_best, t, top = 1e300, 1e300, 0
        for _ in range(5):
            lib_best = min(lib_best, benchlib.library_speed([speed, "-d", packed, str(SIZE), "3"])["decompress"][0])
            ti, mi = timed(peak, [tool, "-d", "-c", packed], repeat=1)
            t, top = min(t, ti), max(top, mi)
        r = benchlib.ratio_line("decompress (-q %d stream)" % q, lib_best, t, SIZE, top, 0.85)
        failed |= r < 0.85
        os.remove(packed)
    small = peak_through_pipe(peak, tool, ["-q", "1", "-w", "22", "-c"], data, SIZE)
    large = peak_through_pipe(peak, tool, ["-q", "1", "-w", "22", "-c"], data, 2048 * MIB)
    same = large <= small * 1.05 + 1024
    print("peak memory at -q 1 -w 22: 200 MiB input %.1f MiB, 2 GiB input %.1f MiB  (%s)"
          % (small / 1024, large / 1024, "ok, the same" if same else "GROWS with the input"), flush=True)
    failed |= not same
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
