"""The in-memory benchmark: result formats with the timing masked, generated
data with pinned compressed sizes, decode-only mode, dictionaries and the
error statuses."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Case, Contains, Match  # noqa: E402
from _frames import raw_frame, skippable_frame, unknown_size_frame  # noqa: E402

SPEED = r" +\d+\.\d+ MB/s +\d+\.\d+ MB/s  "
TEXT = "".join("line %d of some text that repeats itself\n" % i for i in range(5000))
MULTI = raw_frame(b"x" * 200) + skippable_frame(b"abc") + raw_frame(b"y" * 100)


def quiet(level, size, ratio, name, tail=""):
    """A quiet result line; `size` is a number or a pattern."""
    size = "%11d" % size if isinstance(size, int) else " *" + size
    return r"-%-3d%s \(%s\)%s%s%s\n" % (level, size, ratio, SPEED, name, tail)


def header(size, seconds=0, chunk=0):
    return r"bench 1\.6\.0 : input %d bytes, %d seconds, %d KB chunks\n" % (size, seconds, chunk)


CASES = [
    # generated data: the sizes are those of the library for bit-exact inputs
    Case("lorem ipsum, quiet", "zstd", ["-b1", "-e2", "-i0", "-q", "-B1000000"],
         stdout=Match(header(1000000, 0, 976) + quiet(1, 325278, r"3\.074", "Lorem ipsum")
                      + quiet(2, 314663, r"3\.178", "Lorem ipsum"))),
    Case("synthetic data, quiet", "zstd", ["-b1", "-i0", "-q", "-P50", "-B1000000"],
         stdout=Match(header(1000000, 0, 976) + quiet(1, 317470, r"3\.150", "Synthetic 50%"))),
    Case("default generated size", "zstd", ["-b1", "-i0", "-q"],
         stdout=Match(header(10000000) + quiet(1, 3239077, r"3\.087", "Lorem ipsum"))),
    Case("extra parameter replaces the header", "zstd", ["-b1", "-i0", "-q", "-p5", "-B100000"],
         stdout=Match(quiet(1, r"\d+", r"\d\.\d+", "Lorem ipsum", r" \(param=5\)"))),
    Case("progress lines at the default level", "zstd", ["-b3", "-i0", "-B100000"],
         stdout=Match(r"\r {70}\r \|-Lorem ipsum +:    100000 -> \r"
                      r"(.{2}-Lorem ipsum +:    100000 -> +31778 \(x3\.147\), +\d+\.\d{1,2} MB/s"
                      r"( |, +\d+\.\d MB/s)\r)+ 3#\n")),
    Case("announcement with two workers", "zstd", ["-b1", "-i0", "-T2", "-B100000"], stdout=None,
         stderr="Benchmarking using 2 threads \n"),
    Case("announcement at -v", "zstd", ["-b1", "-e2", "-i0", "-v", "a", "b"], files={"a": TEXT, "b": TEXT},
         stdout=Contains(" 2 files"), stderr=Contains("Benchmarking 2 files from level 1 to 2 using 1 threads \n")),

    # files
    Case("files cut into blocks compress worse", "zstd", ["-b1", "-i0", "-q", "-B1000", "f"], files={"f": TEXT},
         stdout=Match(header(len(TEXT), 0, 0) + quiet(1, 26637, r"8\.030", "f"))),
    Case("whole file", "zstd", ["-b1", "-i0", "-q", "f"], files={"f": TEXT},
         stdout=Match(header(len(TEXT)) + quiet(1, 2914, r"73\.401", "f"))),
    Case("blocks below 32 bytes mean one block", "zstd", ["-b1", "-i0", "-q", "-B16", "f"], files={"f": TEXT},
         stdout=Match(header(len(TEXT)) + quiet(1, 2914, r"73\.401", "f"))),
    Case("a block size at the top of the range means one block", "zstd",
         ["-b1", "-i0", "-q", "--split=18446744073709551615", "f"], files={"f": TEXT},
         stdout=Match(header(len(TEXT), 0, 4294967295) + quiet(1, 2914, r"73\.401", "f"))),
    Case("long names keep their last 17 characters", "zstd", ["-b1", "-i0", "-q", "dir/a-rather-long-file-name.txt"],
         files={"dir/a-rather-long-file-name.txt": TEXT}, stdout=Contains("MB/s  ong-file-name.txt\n")),
    Case("three files", "zstd", ["-b1", "-i0", "-q", "a", "b", "c"], files={"a": TEXT, "b": TEXT, "c": TEXT},
         stdout=Contains("MB/s   3 files\n")),
    Case("dictionary benchmark", "zstd", ["-b1", "-i0", "-q", "-D", "dict", "f"],
         files={"f": TEXT[:2000], "dict": TEXT[2000:30000]}, stdout=Match(header(2000) + quiet(1, r"\d+", r"\d+\.\d+", "f"))),
    Case("decode-only decodes every frame", "zstd", ["-b", "-d", "-i0", "-q", "m.zst"], files={"m.zst": MULTI},
         stdout=Match(header(len(MULTI)) + quiet(0, len(MULTI), r"0\.912", r"m\.zst"))),
    Case("per-file runs", "zstd", ["-b1", "-i0", "-q", "-S", "a", "b"], files={"a": TEXT, "b": TEXT[:1000]},
         stdout=Match(header(len(TEXT)) + quiet(1, 2914, r"73\.401", "a") + header(1000) + quiet(1, r"\d+", r"\d\.\d+", "b"))),

    # statuses
    Case("results to a full device fail", "zstd", ["-b1", "-i0", "-q", "-B10000"], stdout_to="/dev/full",
         stdout=None, stderr="zstd: error writing to standard output: No space left on device \n", status=1),
    Case("missing file", "zstd", ["-b1", "-i0", "missing"], stderr="Error loading files", status=15),
    Case("a directory among the files", "zstd", ["-b1", "-i0", "f", "d"], files={"f": "a", "d/x": "b"},
         stderr="Error loading files", status=15),
    Case("per-file: the first failure decides, all files run", "zstd", ["-b1", "-i0", "-q", "-S", "missing", "f"],
         files={"f": TEXT}, stdout=Contains("  f\n"), stderr="Error loading files", status=15),
    Case("missing dictionary", "zstd", ["-b1", "-i0", "-D", "nodict", "f"], files={"f": "a"},
         stderr="error loading nodict : No such file or directory \nbenchmark aborted", status=17),
    Case("oversized dictionary", "zstd", ["-b1", "-i0", "-D", "dict", "f"], files={"f": "a"},
         setup=["truncate -s 70M dict"], stderr="dictionary file dict too large", status=18),
    Case("bad compression parameter", "zstd", ["-b1", "-i0", "--zstd=wlog=40", "f"], files={"f": "a"}, stdout=None,
         stderr="Error : ZSTD_CCtx_setParameter( ctx, ZSTD_c_windowLog, (int)comprParams->windowLog) failed : "
                "Parameter is out of bound \n", status=1),
    Case("strategy number beyond any strategy", "zstd", ["-b1", "-i0", "--zstd=strat=4294967295", "f"],
         files={"f": "a"}, stdout=None,
         stderr="Error : ZSTD_CCtx_setParameter( ctx, ZSTD_c_strategy, (int)comprParams->strategy) failed : "
                "Parameter is out of bound \n", status=1),
    Case("decode-only on data that is not Zstandard", "zstd", ["-b", "-d", "-i0", "f"], files={"f": "plain"},
         stdout=None, stderr="Error 32 : Error while trying to assess decompressed size: data may be invalid \n",
         status=1),
    Case("decode-only without content sizes", "zstd", ["-b", "-d", "-i0", "u.zst"],
         files={"u.zst": unknown_size_frame(b"z" * 50)}, stdout=None,
         stderr="Error 32 : Decompressed size cannot be determined: cannot benchmark \n", status=1),
    Case("decode-only on generated data", "zstd", ["-b", "-d", "-i0", "-B1000"], stdout=None,
         stderr="Error 32 : Error while trying to assess decompressed size: data may be invalid \n", status=1),
]
