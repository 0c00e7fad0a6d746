"""Decoding and testing: several frames, skippable frames, pass-through,
foreign formats, corrupted and truncated input, window limits, sparse
output and test mode."""
import struct

from harness import ABSENT, EXISTS, Case, Contains
from _fileio_data import LARGE, SMALL, TEXT
from _frames import raw_frame, skippable_frame

Z = "zstd"
MK = "{bin}/zstd -q "


def flip(path, offset):
    """A shell step that inverts one byte of a file (offset from the end when negative)."""
    return ("python3 -c \"import sys; p='%s'; d=bytearray(open(p,'rb').read()); d[%d]^=0xff; "
            "open(p,'wb').write(bytes(d))\"" % (path, offset))


CASES = [
    # frames one after the other, with skippable frames between them
    Case("two frames and a skippable one", Z, ["-dc", "ab.zst"], files={"a": TEXT, "b": SMALL},
         setup=[MK + "a b", "cat a.zst > ab.zst", "printf 'P*M\\030\\004\\000\\000\\000meta' >> ab.zst",
                "cat b.zst >> ab.zst"],
         stdout=TEXT + SMALL),
    Case("a skippable frame of one byte between frames", Z, ["-dc", "s.zst"],
         files={"s.zst": raw_frame(b"abc") + skippable_frame(b"x", 15) + raw_frame(b"def")}, stdout="abcdef"),
    # a stored length far past the end: the file fails and its output goes
    Case("a skippable frame running past the end", Z, ["-d", "s.zst"],
         files={"s.zst": raw_frame(b"abc") + struct.pack("<II", 0x184D2A50, 0xFFFFFFFF) + b"xyz"},
         stderr="s.zst : Read error (39) : premature end \n", status=1, expect_files={"s": ABSENT}),
    Case("many inputs into one output with -f", Z, ["-d", "-f", "big.zst", "big2.zst", "-o", "out"],
         files={"big": LARGE, "big2": LARGE[::-1]}, setup=[MK + "big big2"],
         stderr=Contains("2 files decompressed : %6d bytes total \n" % (2 * len(LARGE))),
         expect_files={"out": LARGE + LARGE[::-1]}),
    # what follows the last frame
    Case("a frame followed by garbage", Z, ["-dc", "x.zst"], files={"x": SMALL},
         setup=[MK + "x", "echo garbage >> x.zst"], stdout=SMALL,
         stderr="zstd: x.zst: unsupported format \n", status=1),
    Case("garbage after a frame passes through with -f", Z, ["-dcf", "x.zst"], files={"x": SMALL},
         setup=[MK + "x", "echo garbage >> x.zst"], stdout=SMALL + b"garbage\n"),
    Case("a frame then garbage into a file removes the output", Z, ["-d", "x.zst"], files={"x": SMALL},
         setup=[MK + "--rm x", "echo garbage >> x.zst"], stderr="zstd: x.zst: unsupported format \n", status=1,
         expect_files={"x.zst": EXISTS, "x": ABSENT}),
    # inputs that are not Zstandard
    Case("plain text passes through to stdout with -f", Z, ["-dcf", "plain"], files={"plain": TEXT}, stdout=TEXT),
    Case("plain text is refused without -f", Z, ["-dc", "plain"], files={"plain": TEXT},
         stderr="zstd: plain: unsupported format \n", status=1),
    Case("three bytes are an unknown header", Z, ["-dc", "x"], files={"x": "abc"},
         stderr="zstd: x: unknown header \n", status=1),
    Case("three bytes pass through with -f", Z, ["-dcf", "x"], files={"x": "abc"}, stdout="abc"),
    Case("an empty input is not a compressed file", Z, ["-d", "e.zst"], files={"e.zst": ""},
         stderr="zstd: e.zst: unexpected end of file \n", status=1, expect_files={"e": ABSENT}),
    Case("gzip is refused even with -f", Z, ["-dcf", "x.gz"], files={"x.gz": b"\x1f\x8b\x08\x00abcdefgh"},
         stderr="zstd: x.gz: gzip file cannot be uncompressed (zstd compiled without HAVE_ZLIB) -- ignored \n",
         status=1),
    Case("xz is refused", Z, ["-dcf", "x.xz"], files={"x.xz": b"\xfd7zXZ\x00\x00"},
         stderr="zstd: x.xz: xz/lzma file cannot be uncompressed (zstd compiled without HAVE_LZMA) -- ignored \n",
         status=1),
    Case("lz4 is refused", Z, ["-dcf", "x.lz4"], files={"x.lz4": b"\x04\x22\x4d\x18abcdefgh"},
         stderr="zstd: x.lz4: lz4 file cannot be uncompressed (zstd compiled without HAVE_LZ4) -- ignored \n",
         status=1),
    # test mode verifies: no pass-through, no output file
    Case("test mode fails on plain input even with pass-through", Z, ["-t", "--pass-through", "plain"],
         files={"plain": TEXT}, stderr="zstd: plain: unsupported format \n", status=1),
    Case("test mode creates nothing", Z, ["-t", "a.zst", "b.zst"], files={"a": TEXT, "b": SMALL},
         setup=[MK + "a b"], stderr="2 files decompressed : %6d bytes total \n" % (len(TEXT) + len(SMALL)),
         expect_files={"NUL": ABSENT, "a": TEXT}),
    Case("test mode reports a bad file and goes on", Z, ["-t", "bad.zst", "b.zst"],
         files={"bad.zst": b"(\xb5/\xfd\x04\x00" + bytes(30), "b": SMALL}, setup=[MK + "b"],
         stderr=Contains("bad.zst : ", "1 files decompressed :     13 bytes total \n"),
         status=1),
    # damaged frames
    Case("truncated frame", Z, ["-d", "t.zst"], files={"t": TEXT},
         setup=[MK + "--rm t -o full.zst", "head -c 2000 full.zst > t.zst"],
         stderr="t.zst : Read error (39) : premature end \n", status=1, expect_files={"t": ABSENT}),
    Case("truncated large frame on the I/O threads", Z, ["-d", "t.zst"], files={"t": LARGE * 4},
         setup=[MK + "--rm t -o full.zst", "head -c 3000 full.zst > t.zst"],
         stderr="t.zst : Read error (39) : premature end \n", status=1, expect_files={"t": ABSENT}),
    Case("corrupted block", Z, ["-d", "c.zst"], files={"c": TEXT},
         setup=[MK + "--rm c -o c.zst", flip("c.zst", 40)],
         stderr=Contains("c.zst : Decoding error (36) : "), status=1, expect_files={"c": ABSENT}),
    Case("wrong checksum", Z, ["-d", "c.zst"], files={"c": SMALL}, setup=[MK + "--rm c -o c.zst", flip("c.zst", -1)],
         stderr="c.zst : Decoding error (36) : Restored data doesn't match checksum \n", status=1,
         expect_files={"c": ABSENT}),
    Case("wrong checksum ignored with --no-check", Z, ["-d", "--no-check", "c.zst"], files={"c": SMALL},
         setup=[MK + "--rm c -o c.zst", flip("c.zst", -1)], stderr="c.zst               : 13 bytes \n",
         expect_files={"c": SMALL}),
    Case("a frame header announcing garbage", Z, ["-dc", "h.zst"],
         files={"h.zst": b"(\xb5/\xfd" + bytes([0xff] * 14)}, stderr=Contains("h.zst : Decoding error (36) : "),
         status=1),
    # windows beyond the memory limit fail the file with advice
    Case("window larger than the limit", Z, ["-d", "w.zst"], files={"w": TEXT},
         setup=["{bin}/zstd -q --long=28 -c < w > w.zst", "rm w"],
         stderr="w.zst : Decoding error (36) : Frame requires too much memory for decoding \n"
                "w.zst : Window size larger than maximum : 268435456 > 134217728 \n"
                "w.zst : Use --long=28 or --memory=256MB \n",
         status=1, expect_files={"w": ABSENT, "w.zst": EXISTS}),
    Case("an odd memory limit fails per file and the run goes on", Z, ["-d", "-M1", "a.zst", "b.zst"],
         files={"a": TEXT, "b": SMALL}, setup=[MK + "--rm a b"],
         stderr=Contains("a.zst : Window size larger than maximum : ", "a.zst : Use --long=",
                         "1 files decompressed :     13 bytes total \n"),
         status=1, expect_files={"b": SMALL, "a": ABSENT}),
    # a window of 4 GiB: the header itself is beyond what the library reads
    Case("window log above the largest supported", Z, ["-dc", "w.zst"],
         files={"w.zst": b"(\xb5/\xfd\x00\xb0\x01\x00\x00"},
         stderr="w.zst : Decoding error (36) : Frame requires too much memory for decoding \n"
                "w.zst : Window log larger than ZSTD_WINDOWLOG_MAX=31; not supported \n",
         status=1),
    Case("window advice lifted by --long", Z, ["-d", "--long=28", "w.zst"], files={"x": TEXT},
         setup=["{bin}/zstd -q --long=28 -c < x > w.zst"], stderr="w.zst               : %d bytes \n" % len(TEXT),
         expect_files={"w": TEXT}),
    # sparse output: zeros are skipped, the length and content stay
    Case("sparse output keeps every byte", Z, ["-d", "--sparse", "z.zst"],
         files={"z": b"start" + bytes(1 << 20) + b"end" + bytes(100000)}, setup=[MK + "z -o z.zst", "rm z"],
         stderr=Contains("z.zst"), expect_files={"z": b"start" + bytes(1 << 20) + b"end" + bytes(100000)}),
    Case("forced sparse output to a pipe asks for --no-sparse", Z, ["-dc", "--sparse", "z.zst"],
         files={"z": b"x" + bytes(70000) + b"y"}, setup=[MK + "z -o z.zst"], stdout=None,
         stderr="zstd: error 92 : Sparse skip error ; try --no-sparse \n", status=92),
    # refused before any write, whatever the data: without a run of zeros,
    # and when the skip would come only after some output
    Case("forced sparse output to a pipe, data without zeros", Z, ["-dc", "--sparse", "t.zst"],
         files={"t": TEXT}, setup=[MK + "t -o t.zst"],
         stderr="zstd: error 92 : Sparse skip error ; try --no-sparse \n", status=92),
    Case("forced sparse output to a pipe writes nothing", Z, ["-dc", "--sparse", "z.zst"],
         files={"z": b"x" * 40000 + bytes(70000) + b"y"}, setup=[MK + "z -o z.zst"],
         stderr="zstd: error 92 : Sparse skip error ; try --no-sparse \n", status=92),
]
