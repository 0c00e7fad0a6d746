"""Fixtures shared by the file-layer tables: deterministic data, frames
built by hand, and checks run after a case."""
import os
import random
import subprocess

rng = random.Random(3)
# Text that compresses well, about 200 KB (below the size that uses I/O threads).
TEXT = "".join("line %d: the quick brown fox %d jumps\n" % (i, rng.randint(0, 999)) for i in range(5000)).encode()
# About 600 KB: large enough that decoding reads and writes on I/O threads.
LARGE = TEXT * 3
SMALL = b"hello, world\n"


def mode_of(path):
    return os.stat(path).st_mode & 0o777


def file_mode(name, want):
    """A check that the file `name` has permission bits `want`."""
    def check(tmp):
        got = mode_of(os.path.join(tmp, name))
        return None if got == want else "mode of %s is %o, expected %o" % (name, got, want)
    return check


def file_mtime(name, want):
    """A check that the file `name` was last modified at `want` (seconds)."""
    def check(tmp):
        got = int(os.stat(os.path.join(tmp, name)).st_mtime)
        return None if got == want else "mtime of %s is %d, expected %d" % (name, got, want)
    return check


def same_files(a, b):
    """A check that the files `a` and `b` hold the same bytes."""
    def check(tmp):
        with open(os.path.join(tmp, a), "rb") as fa, open(os.path.join(tmp, b), "rb") as fb:
            return None if fa.read() == fb.read() else "%s and %s differ" % (a, b)
    return check


def decodes_with_7zz(archive, original):
    """A check that 7-Zip's own decoder restores `original` (a file name or
    bytes) from `archive`."""
    def check(tmp):
        r = subprocess.run(["/usr/bin/7zz", "x", "-so", "-tzstd", os.path.join(tmp, archive)],
                           capture_output=True)
        if r.returncode != 0:
            return "7zz failed on %s: %s" % (archive, r.stderr.decode(errors="replace"))
        want = original if isinstance(original, bytes) else open(os.path.join(tmp, original), "rb").read()
        return None if r.stdout == want else "7zz output of %s differs from the original" % archive
    return check
