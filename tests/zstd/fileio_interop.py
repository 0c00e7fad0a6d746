"""Frames this tool writes decode with an independent decoder (7-Zip's
own), for every way of writing them."""
from harness import Case
from _fileio_data import LARGE, TEXT, decodes_with_7zz

Z = "zstd"


def row(name, args, archive, original="a", files=None, setup=()):
    return Case(name, Z, ["-q"] + args, files=files or {"a": LARGE}, setup=list(setup),
                check=decodes_with_7zz(archive, original))


CASES = [
    row("level 1", ["-1", "a"], "a.zst"),
    row("level 19", ["-19", "a"], "a.zst"),
    row("negative level", ["--fast=5", "a"], "a.zst"),
    row("all cores", ["-T0", "-6", "a"], "a.zst"),
    row("single thread", ["--single-thread", "a"], "a.zst"),
    row("long distance matching", ["--long=27", "a"], "a.zst"),
    row("rsyncable", ["-T2", "--rsyncable", "a"], "a.zst"),
    row("no checksum", ["--no-check", "a"], "a.zst"),
    Case("unknown size from standard input", Z, ["-q", "-c"], stdin=LARGE, stdout_to="s.zst",
         check=decodes_with_7zz("s.zst", LARGE)),
    row("several frames in one file", ["-f", "a", "b", "-o", "ab.zst"], "ab.zst", original=LARGE + TEXT,
        files={"a": LARGE, "b": TEXT}),
    row("empty input", ["e"], "e.zst", original=b"", files={"e": ""}),
    row("block size target and small jobs", ["-T2", "--jobsize=262144", "--target-compressed-block-size=2048", "a"],
        "a.zst"),
]
