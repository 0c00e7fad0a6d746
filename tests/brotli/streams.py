"""Round trips: output naming, qualities and windows, comments, a raw
dictionary, concatenated streams, standard streams, removal and times."""
import os

from harness import Case, ABSENT, EXISTS, Match, posix_only
from _brotli import (B, text, noise, stored_stream, with_bin, decodes_to, window_is, all_of,
                     run_own)

T = text(200000)
SMALL = text(100)
BIG = T * 15  # 3 MB: many input and output blocks
A = {"a.txt": T}
BR = stored_stream(T)
DICT = text(60000, seed=7)
PART = DICT[20000:50000]


def smaller(first, second):
    def check(tmp):
        a, b = (os.path.getsize(os.path.join(tmp, p)) for p in (first, second))
        return None if a < b else "%s (%d bytes) is not smaller than %s (%d bytes)" % (first, a, second, b)
    return check


def mtime_is(path, seconds, mode=None):
    def check(tmp):
        st = os.stat(os.path.join(tmp, path))
        if (int(st.st_mtime) == seconds) != (seconds is not None and seconds > 0):
            return "%s has mtime %d" % (path, st.st_mtime)
        if mode is not None and st.st_mode & 0o777 != mode:
            return "%s has mode %o" % (path, st.st_mode & 0o777)
        return None
    return check


def same_files(first, second):
    def check(tmp):
        a, b = (open(os.path.join(tmp, p), "rb").read() for p in (first, second))
        return None if a == b else "%s and %s differ" % (first, second)
    return check


def quality_case(q):
    return Case("quality %s round trip" % q, B, ["-q", str(q), "a.txt"], files=with_bin(A),
                expect_files={"a.txt": T}, check=decodes_to("a.txt.br", T))


CASES = [
    # naming
    Case("compress writes name.br and keeps the source", B, ["a.txt"], files=with_bin(A),
         expect_files={"a.txt": T}, check=decodes_to("a.txt.br", T)),
    Case("suffix of the output", B, ["-S", ".x", "a.txt"], files=A,
         expect_files={"a.txt.x": EXISTS, "a.txt.br": ABSENT}),
    Case("decompress cuts the suffix in a folder", B, ["-d", "dir/a.br"], files={"dir/a.br": BR},
         expect_files={"dir/a": T, "dir/a.br": BR}),
    Case("decompress with another suffix", B, ["-d", "-S", ".x", "a.x"], files={"a.x": BR},
         expect_files={"a": T}),
    Case("several inputs in turn", B, ["-q", "3", "a.txt", "b.txt"],
         files=with_bin({"a.txt": T, "b.txt": SMALL}),
         check=all_of(decodes_to("a.txt.br", T), decodes_to("b.txt.br", SMALL))),
    Case("several streams decompressed", B, ["-d", "a.br", "b.br"],
         files={"a.br": BR, "b.br": stored_stream(SMALL)}, expect_files={"a": T, "b": SMALL}),
    Case("empty file round trip", B, ["-d", "e.br"], setup=["{bin}/brotli -j e"], files={"e": b""},
         expect_files={"e": b""}),

    # qualities and windows
    *[quality_case(q) for q in (0, 1, 2, 5, 9, 11)],
    Case("quality 11 is smaller than quality 0", B, ["-Z", "-o", "best.br", "a.txt"], files=A,
         setup=["{bin}/brotli -0 -o fast.br a.txt"], check=smaller("best.br", "fast.br")),
    Case("window fits a small file", B, ["-q", "5", "a.txt"], files={"a.txt": SMALL},
         expect_files={"a.txt.br": window_is(10)}),
    Case("window fits a 5 MB file", B, ["-q", "0", "a.bin"], files={"a.bin": noise(5000000)},
         expect_files={"a.bin.br": window_is(23)}),
    Case("window 0 is automatic", B, ["-q", "5", "-w", "0", "a.txt"], files={"a.txt": SMALL},
         expect_files={"a.txt.br": window_is(10)}),
    Case("window for standard input", B, ["-q", "5", "-c"], stdin=SMALL, stdout_to="o.br",
         files=with_bin(), expect_files={"o.br": window_is(24)}, check=decodes_to("o.br", SMALL)),
    Case("window given", B, ["-q", "9", "-w", "16", "a.txt"], files=with_bin(A),
         expect_files={"a.txt.br": window_is(16)}, check=decodes_to("a.txt.br", T)),
    Case("large window", B, ["-q", "5", "--large_window=28", "a.txt"], files=with_bin(A),
         expect_files={"a.txt.br": window_is(("large", 28))}, check=decodes_to("a.txt.br", T)),
    Case("large window 0 is automatic", B, ["-q", "5", "--large_window=0", "a.txt"],
         files={"a.txt": SMALL}, expect_files={"a.txt.br": window_is(10)}),
    Case("many blocks each way", B, ["-d", "-c", "big.br"], setup=["{bin}/brotli -q 2 -o big.br big"],
         files={"big": BIG}, stdout=BIG),

    # standard streams
    Case("standard input to standard output", B, ["-q", "4"], stdin=T, stdout_to="o.br",
         files=with_bin(), check=decodes_to("o.br", T)),
    Case("decompress standard input", B, ["-d"], stdin=BR, stdout=T),
    Case("dash is standard input", B, ["-d", "-o", "out", "-"], stdin=BR, expect_files={"out": T}),
    Case("stdout for a named file", B, ["-d", "-c", "a.br"], files={"a.br": BR}, stdout=T,
         expect_files={"a": ABSENT}),

    # comments
    Case("comment embedded first and checked", B, ["-t", "-C", "Zm9v", "c.br"],
         setup=["{bin}/brotli -C Zm9v -o c.br a.txt"], files=A,
         expect_files={"c.br": lambda d: None if b"foo" in d[:8] else "no comment at the start"}),
    Case("comment of an independent stream", B, ["-d", "-C", "Zm9v", "c.br"],
         files={"c.br": stored_stream(T, b"foo")}, expect_files={"c": T}),
    Case("comment of the longest size", B, ["-d", "-C", "QUFB" * 26 + "QUE=", "c.br"],
         files={"c.br": stored_stream(SMALL, b"A" * 80)}, expect_files={"c": SMALL}),
    Case("comment with blanks and url alphabet", B, ["-d", "-C", " P_-_\n", "c.br"],
         files={"c.br": stored_stream(SMALL, bytes([0x3f, 0xff, 0xbf]))}, expect_files={"c": SMALL}),
    Case("stream comment not asked for", B, ["-d", "c.br"], files={"c.br": stored_stream(T, b"foo")},
         expect_files={"c": T}),
    # a comment that decodes to nothing is no comment
    Case("empty comment is not embedded", B, ["-C", "  ", "-o", "q.br", "a.txt"], files=A,
         setup=["{bin}/brotli -o p.br a.txt"], check=same_files("p.br", "q.br")),
    Case("empty comment is not checked", B, ["-d", "-C", " ", "a.br"], files={"a.br": BR},
         expect_files={"a": T}),
    Case("empty comment with concatenated", B, ["-d", "-K", "-C", "\t", "a.br"], files={"a.br": BR},
         expect_files={"a": T}),

    # raw dictionary
    Case("dictionary round trip", B, ["-d", "-D", "dict", "-o", "out", "m.br"],
         setup=["{bin}/brotli -q 9 -D dict -o m.br m.txt"], files={"dict": DICT, "m.txt": PART},
         expect_files={"out": PART}),
    Case("dictionary shrinks the stream", B, ["-q", "9", "-D", "dict", "-o", "with.br", "m.txt"],
         setup=["{bin}/brotli -q 9 -o without.br m.txt"], files={"dict": DICT, "m.txt": PART},
         check=smaller("with.br", "without.br")),
    Case("dictionary for every input", B, ["-t", "-D", "dict", "m.txt.br", "n.txt.br"],
         setup=["{bin}/brotli -q 9 -D dict m.txt n.txt"],
         files={"dict": DICT, "m.txt": PART, "n.txt": DICT[:9000]}),

    # concatenated streams
    Case("concatenated streams", B, ["-d", "-K", "-v", "-o", "out", "abc.br"],
         setup=["{bin}/brotli -q 3 -c a > abc.br", "{bin}/brotli -c b >> abc.br",
                "{bin}/brotli -q 0 -c a >> abc.br"],
         files={"a": T, "b": SMALL}, expect_files={"out": T + SMALL + T},
         stderr=Match(r"extra input\nextra input\nDecompressed \[abc\.br\]: .*\n")),

    # removal, times, squash, statistics
    Case("rm removes the source after success", B, ["-j", "a.txt"], files=with_bin(A),
         expect_files={"a.txt": ABSENT}, check=decodes_to("a.txt.br", T)),
    Case("rm on decompress", B, ["-d", "--rm", "a.br"], files={"a.br": BR},
         expect_files={"a.br": ABSENT, "a": T}),
    Case("test writes nothing", B, ["-t", "a.br", "b.br"], files={"a.br": BR, "b.br": BR},
         expect_files={"a": ABSENT, "b": ABSENT, "a.br": BR}),
    Case("test with rm removes what tested well", B, ["-t", "-j", "a.br"], files={"a.br": BR},
         expect_files={"a.br": ABSENT, "a": ABSENT}),
    Case("times copied to the output", B, ["a.txt"], files=A, setup=["touch -d @1000000000 a.txt"],
         check=mtime_is("a.txt.br", 1000000000, mode=0o600),
         posix_only=posix_only("permissions")),
    Case("no-copy-stat keeps the output's own times", B, ["-n", "a.txt"], files=A,
         setup=["touch -d @1000000000 a.txt"], check=mtime_is("a.txt.br", None)),
    Case("squash drops an output not smaller", B, ["-s", "-v", "n.bin"], files={"n.bin": noise(1000)},
         stderr=Match(r"Compressed \[n\.bin\]: 1000 B -> 10\d\d B in \d+\.\d\d sec\n"
                      r"Output is larger than input\n"),
         expect_files={"n.bin": noise(1000), "n.bin.br": ABSENT}),
    Case("squash keeps a smaller output", B, ["-s", "-j", "a.txt"], files=A,
         expect_files={"a.txt": ABSENT, "a.txt.br": EXISTS}),
    Case("verbose statistics", B, ["-v", "a.txt"], files={"a.txt": text(2048)},
         stderr=Match(r"Compressed \[a\.txt\]: 2\.000 KiB -> \d+ B in \d+\.\d\d sec\n")),
    Case("verbose statistics of a decompression", B, ["-v", "-d", "a.br"], files={"a.br": BR},
         stderr=Match(r"Decompressed \[a\.br\]: 195\.325 KiB -> 195\.312 KiB in \d+\.\d\d sec\n")),
]
