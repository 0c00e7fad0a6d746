"""Shared pieces of the benchmarks: data generated with a fixed seed, a tool
run as a whole process (wall time and peak memory), the library's in-memory
speed from the tool's speed program, and the ratio of the two."""
import os
import random
import resource
import subprocess
import sys
import tempfile
import time

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua enim ad minim veniam quis nostrud "
         "exercitation ullamco laboris nisi aliquip ex ea commodo consequat").split()


def text_like(rng, size):
    """Text of about `size` bytes from a small vocabulary, with numbers."""
    out, n = [], 0
    while n < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))
        line += " %d\n" % rng.randint(0, 1 << 20)
        out.append(line)
        n += len(line)
    return "".join(out).encode()[:size]


def make_file(path, size, seed=1, random_share=0.25, chunk=1 << 20):
    """Writes `size` bytes: text-like chunks with a share of random ones.
    The same arguments always give the same bytes.  Kept when present."""
    if os.path.exists(path) and os.path.getsize(path) == size:
        return path
    rng = random.Random(seed)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".part", "wb") as f:
        left = size
        while left > 0:
            n = min(chunk, left)
            f.write(rng.randbytes(n) if rng.random() < random_share else text_like(rng, n))
            left -= n
    os.replace(path + ".part", path)
    return path


def run_tool(argv, stdin=None, stdout=subprocess.DEVNULL, repeat=3, cwd=None, env=None):
    """Runs a command `repeat` times; returns (best wall seconds, peak RSS in KiB).

    The peak comes from GNU time when it is there: a child forked from this
    interpreter would otherwise report the interpreter's own high-water mark."""
    best, peak = 1e300, 0
    timer = "/usr/bin/time" if os.path.exists("/usr/bin/time") else None
    for _ in range(repeat):
        fin = open(stdin, "rb") if stdin else subprocess.DEVNULL
        rssfile = None
        cmd = argv
        if timer:
            fd, rssfile = tempfile.mkstemp(prefix="rss-")
            os.close(fd)
            cmd = [timer, "-q", "-f", "%M", "-o", rssfile] + list(argv)
        t0 = time.perf_counter()
        p = subprocess.Popen(cmd, stdin=fin, stdout=stdout, stderr=subprocess.PIPE, cwd=cwd, env=env)
        _, status, ru = os.wait4(p.pid, 0)
        dt = time.perf_counter() - t0
        err = p.stderr.read()
        p.stderr.close()
        if fin is not subprocess.DEVNULL:
            fin.close()
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("benchmark command failed: %s\n%s" % (" ".join(argv), err.decode(errors="replace")))
        rss = ru.ru_maxrss
        if rssfile:
            with open(rssfile) as f:
                text = f.read().split()
            os.remove(rssfile)
            if text and text[-1].isdigit():
                rss = int(text[-1])
        best = min(best, dt)
        peak = max(peak, rss)
    return best, peak


def library_speed(argv):
    """Runs a speed program; returns {name: (seconds, bytes)} from its lines."""
    out = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
    res = {}
    for line in out.splitlines():
        name, sec, size = line.split()
        res[name] = (float(sec), int(size))
    return res


def ratio_line(label, lib_seconds, tool_seconds, size, peak_kib=None, bound=None):
    """Prints one result: throughputs, the ratio tool/library speed, peak memory."""
    mb = size / 1e6
    ratio = lib_seconds / tool_seconds if tool_seconds > 0 else 0.0
    text = "%-40s library %8.1f MB/s  tool %8.1f MB/s  ratio %.3f" % (
        label, mb / lib_seconds if lib_seconds else 0, mb / tool_seconds if tool_seconds else 0, ratio)
    if peak_kib is not None:
        text += "  peak %.1f MiB" % (peak_kib / 1024)
    if bound is not None:
        text += "  (%s %.2f)" % ("ok, bound" if ratio >= bound else "BELOW bound", bound)
    print(text, flush=True)
    return ratio
