"""Compressing one file: summaries, dictionaries and their limits, patch
mode, declared stream sizes, and the parameters that change the frame."""
import os

from harness import ABSENT, EXISTS, Case, Contains, Match, posix_only
from _fileio_data import LARGE, SMALL, TEXT, file_mode, file_mtime, same_files

Z = "zstd"
MK = "{bin}/zstd -q "
# A kernel file whose status claims a page while it holds a few bytes: a
# source that ends before its stated size, without any race.
SHORT = "/sys/kernel/mm/transparent_hugepage/enabled"


CASES = [
    Case("summary line of one file", Z, ["a"], files={"a": TEXT},
         stderr=Match(r"a                    : *\d+\.\d\d%   \(   199 KiB => +[0-9.]+ KiB, a\.zst\) \n"),
         expect_files={"a": TEXT, "a.zst": EXISTS}),
    Case("empty input has no percentage", Z, ["e"], files={"e": ""},
         stderr="e                    :  (     0 B =>     13 B, e.zst) \n", expect_files={"e.zst": EXISTS}),
    Case("permissions are copied to the output", Z, ["-q", "a"], files={"a": SMALL}, setup=["chmod 640 a"],
         check=file_mode("a.zst", 0o640),
         posix_only=posix_only("permissions")),
    Case("modification time is copied", Z, ["-q", "a"], files={"a": SMALL}, setup=["touch -d @1000000000 a"],
         check=file_mtime("a.zst", 1000000000)),
    # dictionaries
    Case("dictionary round trip", Z, ["-dc", "-D", "dict", "a.zst"], files={"dict": TEXT, "a": TEXT[1000:3000]},
         setup=[MK + "-D dict a"], stdout=TEXT[1000:3000]),
    Case("dictionary is needed to decode", Z, ["-dc", "a.zst"], files={"dict": TEXT, "a": TEXT[1000:3000]},
         setup=[MK + "-D dict a"], stderr=Contains("a.zst : Decoding error (36) : "), status=1),
    Case("mapped dictionary round trip", Z, ["-dc", "--mmap-dict", "-D", "dict", "a.zst"],
         files={"dict": TEXT, "a": TEXT[1000:3000]}, setup=[MK + "--mmap-dict -D dict a"],
         stdout=TEXT[1000:3000]),
    Case("empty dictionary is no dictionary", Z, ["-q", "-D", "empty", "a"], files={"empty": "", "a": TEXT},
         expect_files={"a.zst": EXISTS}),
    Case("dictionary of exactly 32 MiB is accepted", Z, ["-q", "-D", "dict", "a"], files={"a": SMALL},
         setup=["head -c 33554432 /dev/zero > dict"], expect_files={"a.zst": EXISTS}),
    Case("dictionary above 32 MiB", Z, ["-q", "-D", "dict", "a"], files={"a": SMALL},
         setup=["head -c 33554433 /dev/zero > dict"],
         stderr="zstd: error 34 : Dictionary file dict is too large (> 33554432 bytes) \n", status=34,
         expect_files={"a.zst": ABSENT}),
    Case("missing dictionary", Z, ["-q", "-D", "gone", "a"], files={"a": SMALL},
         stderr="zstd: error 31 : Stat failed on dictionary file gone: No such file or directory \n", status=31),
    Case("dictionary that is a directory", Z, ["-q", "-D", "d", "a"], files={"a": SMALL}, setup=["mkdir d"],
         stderr="zstd: error 32 : Dictionary d must be a regular file. \n", status=32),
    # patch mode
    Case("patch round trip", Z, ["-q", "-d", "--patch-from=old", "new.zst", "-o", "back"],
         files={"old": LARGE, "new": LARGE[:300000] + b"inserted" + LARGE[300000:]},
         setup=[MK + "--patch-from=old new"], expect_files={"back": LARGE[:300000] + b"inserted" + LARGE[300000:]}),
    Case("patch from standard input needs a stream size", Z, ["-q", "--patch-from=old", "-c"], files={"old": TEXT},
         stdin=SMALL, stderr="zstd: error 42 : Using --patch-from with stdin requires --stream-size \n", status=42),
    Case("patch from standard input with a stream size", Z, ["-q", "--patch-from=old", "--stream-size=13", "-c"],
         files={"old": TEXT}, stdin=SMALL, stdout_to="s.zst", expect_files={"s.zst": EXISTS}),
    # a declared size that is wrong fails instead of writing a bad frame
    Case("stream size that does not match", Z, ["-q", "--stream-size=100", "-c"], stdin=SMALL,
         stdout=None, stderr=Contains("zstd: error 11 : "), status=11),
    Case("a source shorter than its stated size", Z, ["-f", SHORT, "-o", "s.zst"],
         stderr=Match(r"zstd: error 27 : Read error : Incomplete read : \d+ / %d B \n"
                      % (os.path.getsize(SHORT) if os.path.exists(SHORT) else 0)),
         status=27, expect_files={"s.zst": ABSENT},
         skip=None if os.path.exists(SHORT) and os.path.getsize(SHORT) > 100 else "no short kernel file here"),
    # with workers a large source is read ahead on a thread: the frame is
    # the same as when it is read in place, from a file or a pipe
    Case("read ahead gives the frame read in place gives", Z, ["-q", "-T2", "a", "-o", "ahead.zst"],
         files={"a": LARGE}, setup=[MK + "-T2 --no-asyncio a -o here.zst"], check=same_files("ahead.zst", "here.zst")),
    Case("read ahead from standard input", Z, ["-q", "-T2", "-c"], stdin=LARGE, stdout_to="ahead.zst",
         files={"a": LARGE}, setup=[MK + "-T2 --no-asyncio -c < a > here.zst"],
         check=same_files("ahead.zst", "here.zst")),
    Case("read ahead round trip at -T0", Z, ["-dc", "a.zst"], files={"a": LARGE * 4}, setup=[MK + "-T0 a"],
         stdout=LARGE * 4),
    Case("adaptive level round trip", Z, ["-dc", "a.zst"], files={"a": LARGE}, setup=[MK + "--adapt a"],
         stdout=LARGE),
    Case("adaptive mode without workers", Z, ["-q", "--single-thread", "--adapt", "a"], files={"a": SMALL},
         stderr="zstd: error 1 : Adaptive mode is not compatible with single thread mode \n \n", status=1),
    Case("long mode round trip", Z, ["-dc", "--long=28", "a.zst"], files={"a": LARGE}, setup=[MK + "--long=28 a"],
         stdout=LARGE),
    # progress lines: the first update, then erased before the summary
    Case("progress forced on a pipe", Z, ["--progress", "a"], files={"a": TEXT},
         stderr=Match(r"(\r {79}\rRead: +[0-9.]+ +K?i?B / +199 KiB ==> +\d+%)+\r {79}\r"
                      r"a                    : *\d+\.\d\d%   \(   199 KiB => +[0-9.]+ KiB, a\.zst\) \n")),
    Case("forced progress shows even at -q", Z, ["-q", "--progress", "a"], files={"a": TEXT},
         stderr=Match(r"(\r {79}\rRead:[^\r]*%)+\r {79}\ra                    :[^\r]*, a\.zst\) \n")),
    Case("no progress at -v with --no-progress", Z, ["-v", "--no-progress", "a"], files={"a": TEXT},
         stderr=Match(r"\*\*\* Zstandard CLI[^\r]*\na                    :[^\r]*, a\.zst\) \n")),
    Case("decompression progress", Z, ["--progress", "-d", "a.zst"], files={"x": TEXT},
         setup=[MK + "x -o a.zst"],
         stderr=Match(r"\ra\.zst                : 0 B\.\.\.     (\ra\.zst +: [0-9.]+ K?i?B\.\.\.     )*"
                      r"\r {79}\ra\.zst               : %d bytes \n" % len(TEXT))),
]
