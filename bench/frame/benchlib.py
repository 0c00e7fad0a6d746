"""Shared pieces of the benchmarks: data generated with a fixed seed, a tool
run as a whole process (wall time and peak memory), the library's in-memory
speed from the tool's speed program, and the ratio of the two.

A figure is measured in alternated pairs (reference, tool) of fresh
processes, so that both see the same load; `figure` prints its median, min
and max with the bound and whether it is met, and records it for the table
`scripts/bench.sh` prints at the end (`benchlib.py table FILE`)."""
import os
import statistics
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


PAIRS = 5  # alternated runs behind every figure
RESULTS_ENV = "TOLVANE_BENCH_RESULTS"


def run_once(argv, stdin=None, stdout=subprocess.DEVNULL, cwd=None, env=None):
    """One run of a command as a whole process: (wall seconds, peak RSS in KiB,
    setup seconds).  Setup is what the command reported as "setup <seconds>"
    on its last standard-error line: a reference program's own preparation
    (loading the bytes it is to write, say) that the tool does not do."""
    timer = "/usr/bin/time" if os.path.exists("/usr/bin/time") else None
    rssfile = None
    cmd = list(argv)
    if timer:
        fd, rssfile = tempfile.mkstemp(prefix="rss-")
        os.close(fd)
        cmd = [timer, "-q", "-f", "%M", "-o", rssfile] + cmd
    fin = open(stdin, "rb") if stdin else subprocess.DEVNULL
    try:
        t0 = time.perf_counter()
        p = subprocess.run(cmd, stdin=fin, stdout=stdout, stderr=subprocess.PIPE, cwd=cwd, env=env)
        dt = time.perf_counter() - t0
    finally:
        if fin is not subprocess.DEVNULL:
            fin.close()
    err = p.stderr.decode(errors="replace")
    peak = 0
    if rssfile:
        with open(rssfile) as f:
            text = f.read().split()
        os.remove(rssfile)
        peak = int(text[-1]) if text and text[-1].isdigit() else 0
    if p.returncode != 0:
        sys.exit("benchmark command failed: %s\n%s" % (" ".join(argv), err))
    setup = 0.0
    lines = err.strip().splitlines()
    if lines and lines[-1].startswith("setup "):
        setup = float(lines[-1].split()[1])
    return dt, peak, setup


def alternate(reference, tool, pairs=PAIRS, before=None, env=None):
    """Runs the two commands by turns `pairs` times, each in a fresh process
    with the environment `env` (default: this one's); `before` (if any) runs
    ahead of every single run.  Returns
    (reference seconds, tool seconds, tool peak KiB) lists, one entry a
    pair.  A reference's own setup time is taken off its wall time."""
    refs, tools, peaks = [], [], []
    for _ in range(pairs):
        if before:
            before()
        t, _, setup = run_once(reference, env=env)
        refs.append(t - setup)
        if before:
            before()
        t, peak, _ = run_once(tool, env=env)
        tools.append(t)
        peaks.append(peak)
    return refs, tools, peaks


def _benchmark_name():
    return os.path.basename(os.path.dirname(os.path.abspath(sys.argv[0])))


def figure(label, values, bound, higher=True, unit="", detail="", upper=None):
    """Prints one figure: the median, min and max of `values`, the bound on
    the median (at least `bound` when `higher`, else at most; within
    `bound`-`upper` when `upper` is given) and whether it is met; records it
    for the closing table.  Returns whether it is met."""
    med, lo, hi = statistics.median(values), min(values), max(values)
    if upper is not None:
        met = bound <= med <= upper
        limit = "in %.3f-%.3f%s" % (bound, upper, unit)
    else:
        met = med >= bound if higher else med <= bound
        limit = "%s %.3f%s" % (">=" if higher else "<=", bound, unit)
    text = "%-36s %9.3f%s  (min %.3f, max %.3f)  bound %s  %s" % (
        label, med, unit, lo, hi, limit, "met" if met else "MISSED")
    if detail:
        text += "  " + detail
    print(text, flush=True)
    path = os.environ.get(RESULTS_ENV)
    if path:
        with open(path, "a") as f:
            f.write("\t".join([_benchmark_name(), label, "%.3f" % med, "%.3f" % lo, "%.3f" % hi, limit,
                               "met" if met else "MISSED"]) + "\n")
    return met


def ratio_figure(label, refs, tools, bound, size=None, peaks=None):
    """The figure of a pair list: reference time / tool time per pair (higher
    is better), with the median speeds and the tool's peak memory beside it."""
    ratios = [r / t for r, t in zip(refs, tools)]
    detail = ""
    if size:
        detail = "ref %.1f MB/s, tool %.1f MB/s" % (size / 1e6 / statistics.median(refs),
                                                 size / 1e6 / statistics.median(tools))
    else:
        detail = "ref %.3f s, tool %.3f s" % (statistics.median(refs), statistics.median(tools))
    if peaks:
        detail += ", peak %.1f MiB" % (max(peaks) / 1024)
    return figure(label, ratios, bound, detail=detail)


def print_table(path):
    """The closing table of a whole run, from the recorded figures."""
    rows = []
    if os.path.exists(path):
        with open(path) as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    print("\n%-12s %-36s %9s %9s %9s  %-14s %s" % ("benchmark", "figure", "median", "min", "max", "bound", ""))
    for r in rows:
        print("%-12s %-36s %9s %9s %9s  %-14s %s" % tuple(r))
    with open("/proc/loadavg") as f:
        print("load: %s" % f.read().strip())
    return 1 if any(r[-1] != "met" for r in rows) else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "table":
        sys.exit(print_table(sys.argv[2]))
    sys.exit("usage: benchlib.py table FILE")
