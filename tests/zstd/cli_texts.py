"""Usage, help and version texts in full, and the refusals of the parser."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Case, Contains  # noqa: E402
from _zstd_texts import BANNER, help_text, usage  # noqa: E402

VERSION4 = (BANNER + "*** supports: zstd\n" + "zlib version Unsupported\n" + "lz4 version Unsupported\n"
            + "lzma version Unsupported\n" + "supports Multithreading \n" + "PLATFORM_POSIX_VERSION defined: 0L\n")

BAD = "Incorrect parameter: %s \n"

CASES = [
    Case("short usage", "zstd", ["-h"], stdout=usage()),
    Case("short usage names the invocation", "zstd", ["-h"], argv0="/opt/bin/unzstd.exe",
         stdout=usage("unzstd.exe")),
    Case("long help", "zstd", ["-H"], env={"ZSTD_NBTHREADS": "3"}, stdout=help_text(workers=3)),
    Case("long help as zcat: pass-through enabled", "zstd", ["--help"], argv0="zcat",
         env={"ZSTD_NBTHREADS": "2"}, stdout=help_text("zcat", 2, "Enabled")),
    Case("long help warns about a bad thread count and uses the core count", "zstd", ["-H"],
         env={"ZSTD_NBTHREADS": "lots"},
         stdout=help_text(workers=max(1, min(4, os.cpu_count() // 4))),
         stderr="Ignore environment variable setting ZSTD_NBTHREADS=lots: not a valid unsigned value \n" * 2),
    Case("help stops the parse", "zstd", ["-h", "--bogus"], stdout=usage()),
    Case("version quiet", "zstd", ["-qV"], stdout="1.6.0\n"),
    Case("version", "zstd", ["--version"], stdout=BANNER),
    Case("version verbose", "zstd", ["-vV"], stdout=BANNER + "*** supports: zstd\n"),
    Case("version very verbose", "zstd", ["-vvV"], stdout=VERSION4),
    Case("version to a full device fails", "zstd", ["-V"], stdout_to="/dev/full", stdout=None,
         stderr=Contains("error writing to standard output"), status=1),
    Case("help to a full device fails", "zstd", ["-H"], stdout_to="/dev/full", stdout=None,
         stderr=Contains("error writing to standard output"), status=1),

    Case("unknown long option", "zstd", ["--bogus", "f"], stderr=BAD % "--bogus" + usage(), status=1),
    Case("unknown letter in a group", "zstd", ["-kx"], stderr=BAD % "-x" + usage(), status=1),
    Case("bad usage under -q shows no usage", "zstd", ["-q", "-T4x"], stderr=BAD % "-x", status=1),
    Case("bad usage under -qq is silent", "zstd", ["-qq", "--fast=0"], stderr="", status=1),
    Case("format other than zstd", "zstd", ["--format=gzip"], stderr=BAD % "--format=gzip" + usage(), status=1),
    Case("bad parameter string", "zstd", ["--zstd=wlog=23,"], stderr=BAD % "--zstd=wlog=23," + usage(), status=1),
    Case("incoherent adapt bounds", "zstd", ["--adapt=min=5,max=3"],
         stderr=BAD % "--adapt=min=5,max=3" + usage(), status=1),
    Case("incoherent adapt bounds explained at -vv", "zstd", ["-vv", "--adapt=min=5,max=3"],
         stderr="incoherent adaptation limits \n" + BAD % "--adapt=min=5,max=3" + usage(), status=1),
    Case("missing value", "zstd", ["f", "-o"], stderr="error: missing command argument \n", status=1),
    Case("value separated by an option", "zstd", ["f", "-o", "-k"],
         stderr="error: command cannot be separated from its argument by another command \n", status=1),
    Case("empty output directory", "zstd", ["--output-dir-flat="],
         stderr="error: output dir cannot be empty string (did you mean to pass '.' instead?)\n", status=1),
    Case("strict number with trailing text", "zstd", ["--threads=4x", "f"],
         stderr="error: only numeric values with optional suffixes K, KB, KiB, M, MB, MiB, G, GB, GiB are allowed \n",
         status=1),
    Case("level overflow", "zstd", ["-99999999999", "f"],
         stderr="error: numeric value overflows 32-bit unsigned int \n", status=1),
    Case("size overflow", "zstd", ["--stream-size=99999999999999999999G"],
         stderr="error: numeric value overflows size_t \n", status=1),
    Case("adapt bound overflow", "zstd", ["--adapt=min=-2147483648"],
         stderr="error: numeric value overflows 32-bit int \n", status=1),

    Case("bad ZSTD_CLEVEL warns even under -q", "zstd", ["-q", "-c", "f"], env={"ZSTD_CLEVEL": "5x"},
         files={"f": "data\n"}, stdout=None,
         stderr="Ignore environment variable setting ZSTD_CLEVEL=5x: not a valid integer value \n"),
    Case("too large ZSTD_CLEVEL", "zstd", ["-V"], env={"ZSTD_CLEVEL": "4G"}, stdout=BANNER,
         stderr="Ignore environment variable setting ZSTD_CLEVEL=4G: numeric value too large \n"),
    Case("too large ZSTD_NBTHREADS", "zstd", ["-V"], env={"ZSTD_NBTHREADS": "5000000000"}, stdout=BANNER,
         stderr="Ignore environment variable setting ZSTD_NBTHREADS=5000000000: numeric value too large \n"),
    Case("pause at the end after a refusal", "zstd", ["-p", "--bogus"], stdin="\n",
         stderr=BAD % "--bogus" + usage() + "Press enter to continue... \n", status=1),
]
