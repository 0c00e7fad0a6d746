"""zstd and brotli write the same bytes on every platform for the same input
and options: each output is checked against the SHA-256 the Linux build gives
(so the Windows build, run under Wine, is held to it too).  The references
belong to the library versions of cmake/deps/versions.lock."""
import hashlib
import random

from harness import Case

# text with repeats at every distance, from a fixed seed
_rng = random.Random(1234)
_WORDS = [bytes(_rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(_rng.randint(2, 9))) for _ in range(400)]
DATA = b" ".join(_rng.choice(_WORDS) for _ in range(120000)) + b"\n"


def sha_is(want):
    def check(data):
        got = hashlib.sha256(data).hexdigest()
        return None if got == want else "SHA-256 %s, expected %s" % (got, want)
    return check


# options, SHA-256 of the output
ZSTD = [
    (["-3"], "0ea439802fa64e4bccdee9c348621234359427b2c94a6bbb4e07d95e41e6cd57"),
    (["-19"], "62568bfa62a64cf8abb56ecf99ab82013ab182f35cbbaba2ad0a5d832f8816c3"),
    (["-9", "--long=24"], "978afd77348e6a7be3405d1e9df10316bc403d81e5b994cb9862fd265969176e"),
    (["-12", "-T2"], "926de50534ec2b85d288d9e4c3ea2978e2f6e7143dde04a8bd1f8363ecd47704"),
    (["--fast=3"], "5a5f10d372b885a3dbcb93571cd734032fdd8e98685861cfe7bb6d24dc1eb4d8"),
]
BROTLI = [
    (["-q", "5"], "61753e49d912304dc342e01cd0ce253e197015cc6f625195b67f549b1e915085"),
    (["-q", "11"], "eed2432ea15406acd7b8f1abc0f4a3876d53f2cf0a1c11eeb7378da61218d8ce"),
    (["-q", "9", "-w", "18"], "5ac0170085f4f1c0ec404e392c9349a73c59e4be34f2fff6a43a5533734b0b14"),
]

CASES = [Case("zstd %s gives the reference bytes" % " ".join(opts), "zstd", ["-q", "-c"] + opts + ["data"],
              files={"data": DATA}, stdout=None, stdout_to="out", expect_files={"out": sha_is(sha)})
         for opts, sha in ZSTD] + \
        [Case("brotli %s gives the reference bytes" % " ".join(opts), "brotli", ["-c"] + opts + ["data"],
              files={"data": DATA}, stdout=None, stdout_to="out", expect_files={"out": sha_is(sha)})
         for opts, sha in BROTLI]
