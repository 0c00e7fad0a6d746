"""Interoperability with an independent implementation: streams this tool
writes decode with it, and streams it writes decode with this tool."""
import os
import subprocess

from harness import Case
import _wasm
from _brotli import B, text, noise

SKIP = _wasm.unavailable()
T = text(300000, seed=3)
MIXED = text(400000, seed=4) + noise(200000, seed=4) + text(1000000, seed=5)


def wasm_decodes_to(path, expected):
    def check(tmp):
        r = subprocess.run(_wasm.command("decompress", path, ".decoded"), shell=True, cwd=tmp,
                           capture_output=True, text=True)
        if r.returncode != 0:
            return "the independent decoder refuses %s: %s" % (path, r.stderr.strip())
        got = open(os.path.join(tmp, ".decoded"), "rb").read()
        return None if got == expected else "%s decodes to %d bytes that differ from the %d expected" % (
            path, len(got), len(expected))
    return check


def ours_read_by_them(name, args, data, output="in.br", **kw):
    return Case("independent decoder reads " + name, B, args, files={"in": data}, skip=SKIP,
                check=wasm_decodes_to(output, data), **kw)


def theirs_read_by_us(name, data, quality=None, copies=1, extra=()):
    setup = [_wasm.command("compress", "plain", "one.br", quality), "cat" + " one.br" * copies + " > w.br"]
    return Case("stream of the independent encoder: " + name, B, ["-d", *extra, "-o", "out", "w.br"],
                files={"plain": data}, setup=setup if not SKIP else [], skip=SKIP,
                expect_files={"out": data * copies})


CASES = [
    ours_read_by_them("quality 0", ["-q", "0", "in"], MIXED),
    ours_read_by_them("quality 5", ["-q", "5", "in"], MIXED),
    ours_read_by_them("the default quality", ["in"], T),
    ours_read_by_them("the smallest window", ["-q", "9", "-w", "10", "in"], T),
    ours_read_by_them("a large window", ["-q", "7", "--large_window=26", "in"], MIXED),
    ours_read_by_them("a stream with a comment", ["-q", "6", "-C", "Zm9vYmFy", "in"], T),
    ours_read_by_them("an empty input", ["in"], b""),
    ours_read_by_them("standard input", ["-q", "3", "-o", "in.br"], T, stdin=T),
    theirs_read_by_us("quality 0", MIXED, 0),
    theirs_read_by_us("quality 5", MIXED, 5),
    theirs_read_by_us("quality 11", T, 11),
    theirs_read_by_us("an empty input", b"", 5),
    theirs_read_by_us("three streams with -K", T, 4, copies=3, extra=["-K"]),
]
