"""What main does between parsing and the operation: announcements, core
counts, link filtering, list files, directory expansion, coherence and
console checks, and the settings handed to the file layer."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import ABSENT, EXISTS, TTY, Case, Contains, Match, posix_only, pv  # noqa: E402
from _frames import raw_frame  # noqa: E402

HELLO_ZST = raw_frame(b"hello\n")
CAP = ("Warning : compression level higher than max, reduced to %d. Specify --ultra to raise the limit to 22 and use "
       "--long=31 for maximum compression. Note that this requires high amounts of memory, and the resulting data "
       "might be rejected by third-party decoders and is therefore only recommended for archival purposes. \n")
PARAMS = (r" - windowLog     : \d+\n - chainLog      : \d+\n - hashLog       : \d+\n - searchLog     : \d+\n"
          r" - minMatch      : \d+\n - targetLength  : \d+\n - strategy      : ZSTD_\w+ \(\d\)\n")


def is_frame_of(text):
    def check(content):
        if not content.startswith(b"\x28\xb5\x2f\xfd"):
            return "not a Zstandard frame"
        return None if text in content else "content %r not found" % text
    return check


CASES = [
    # console checks
    Case("console input is refused", "zstd", [], stdin=TTY, stdout="stdin is a console, aborting\n", status=1),
    Case("console output is refused for compression", "zstd", ["--fake-stdout-is-console"], stdin="data",
         stderr="stdout is a console, aborting\n", status=1),
    Case("console output is fine for decompression", "zstd", ["-d", "--fake-stdout-is-console"],
         stdin=HELLO_ZST, stdout="hello\n"),
    Case("-c keeps console output", "zstd", ["-c", "--fake-stdout-is-console", "-q"], stdin="x", stdout=None),
    Case("a named input may go to a console", "zstd", ["--fake-stdout-is-console", "-q", "f"],
         files={"f": "data\n"}, expect_files={"f.zst": EXISTS}),

    # level cap and warnings
    Case("level above 19 is capped", "zstd", ["-25", "-c", "f"], files={"f": "abc\n"}, stdout=None,
         stderr=CAP % 19),
    Case("ultra level above 22 is capped", "zstd", ["-25", "--ultra", "-c", "f"], files={"f": "abc\n"},
         stdout=None, stderr=CAP % 22),
    Case("ultra level 19 is fine", "zstd", ["-19", "--ultra", "-c", "f"], files={"f": "abc\n"}, stdout=None),
    Case("level cap warns in test mode too", "zstd", ["-t", "-25", "f.zst"], files={"f.zst": HELLO_ZST},
         stderr=Contains(CAP % 19)),
    Case("threads and decompression", "zstd", ["-T4", "-d", "-c", "f.zst"], files={"f.zst": HELLO_ZST},
         stdout="hello\n", stderr="Warning : decompression does not support multi-threading\n"),
    Case("ZSTD_NBTHREADS and decompression", "zstd", ["-d", "-c", "f.zst"], env={"ZSTD_NBTHREADS": "4"},
         files={"f.zst": HELLO_ZST}, stdout="hello\n"),
    Case("-T0 counts physical cores", "zstd", ["-v", "-T0", "-c", "f"], files={"f": "abc"}, stdout=None,
         stderr=Match(r"\*\*\* Zstandard CLI .*Note: \d+ physical core\(s\) detected \n.*")),
    Case("zstdmt counts logical cores on request", "zstd", ["-v", "--auto-threads=logical", "-c", "f"],
         argv0="zstdmt", files={"f": "abc"}, stdout=None,
         stderr=Contains("Note: %d logical core(s) detected \n" % os.cpu_count())),
    Case("ZSTD_NBTHREADS=0 counts cores", "zstd", ["-v", "-c", "f"], env={"ZSTD_NBTHREADS": "0"},
         files={"f": "abc"}, stdout=None, stderr=Contains("physical core(s) detected")),
    Case("worker count announced at -vv", "zstd", ["-vv", "-T2", "-c", "f"], files={"f": "abc"}, stdout=None,
         stderr=Contains("Compressing with 2 worker threads \n")),
    Case("-c with --rm keeps the source", "zstd", ["-v", "--rm", "-c", "f"], files={"f": "abc"}, stdout=None,
         stderr=Contains("Note: src files are not removed when output is stdout \n"), expect_files={"f": "abc"}),

    # coherence
    Case("--show-default-cparams on a file", "zstd", ["--show-default-cparams", "-c", "f"], files={"f": "x" * 1000},
         stdout=None, stderr=Match(r"f \(1000 bytes\)\n" + PARAMS)),
    Case("--show-default-cparams on standard input", "zstd", ["--show-default-cparams"], stdin="abc",
         stdout=None, stderr=Match(r"/\*stdin\*\\ \(src size unknown\)\n" + PARAMS)),
    Case("--show-default-cparams refuses decompression", "zstd", ["-d", "--show-default-cparams", "f.zst"],
         files={"f.zst": HELLO_ZST},
         stderr="error : can't use --show-default-cparams in decompression mode \n", status=1),
    Case("--patch-from with -D", "zstd", ["--patch-from=r", "-D", "d", "f"], files={"f": "a", "r": "b", "d": "c"},
         stderr="error : can't use -D and --patch-from=# at the same time \n", status=1,
         expect_files={"f.zst": ABSENT}),
    Case("--patch-from with two inputs", "zstd", ["--patch-from=r", "f", "g"], files={"f": "a", "g": "b", "r": "c"},
         stderr="error : can't use --patch-from=# on multiple files \n", status=1, expect_files={"f.zst": ABSENT}),
    Case("adaptive mode needs workers", "zstd", ["--adapt", "--single-thread", "f"], files={"f": "a"},
         stderr=Contains("Adaptive mode is not compatible with single thread mode"), status=1),
    Case("benchmark needs the zstd format", "zstd", ["-b", "f"], argv0="gzip", files={"f": "a"},
         stderr="benchmark mode is only compatible with zstd format \n", status=1),

    # settings handed to the file layer
    Case("default memory limit", "zstd", ["-vvvv", "-c", "f"], files={"f": "a"}, stdout=None,
         stderr=Contains(" --memory=134217728 ")),
    Case("memory limit from --long=31", "zstd", ["-vvvv", "--long=31", "-c", "f"], files={"f": "a"},
         stdout=None, stderr=Contains(" --memory=2147483648 ")),
    Case("memory limit from a window beyond 31 stops at 2^31", "zstd", ["-vvvv", "--zstd=wlog=40", "-c", "f"],
         files={"f": "a"}, stdout=None, status=None, stderr=Contains(" --memory=2147483648 ")),
    Case("-M wins over the window", "zstd", ["-vvvv", "--long=31", "-M5M", "-c", "f"], files={"f": "a"},
         stdout=None, stderr=Contains(" --memory=5242880 ")),
    Case("job size beyond 32 bits does not wrap", "zstd", ["-vvvv", "-T2", "--jobsize=5G", "-c", "f"],
         files={"f": "a"}, stdout=None, stderr=Contains(" --jobsize=2147483647 ")),
    Case("huge target block size is clamped", "zstd", ["-vvvv", "--target-compressed-block-size=5G", "-c", "f"],
         files={"f": "a"}, stdout=None, stderr=Contains(" --target-compressed-block-size=131072 ")),
    Case("test mode writes nothing", "zstd", ["-t", "--rm", "f.zst"], files={"f.zst": HELLO_ZST},
         stderr=Contains("f.zst"), expect_files={"NUL": ABSENT, "f.zst": HELLO_ZST, "f": ABSENT}),

    # invocation names
    Case("zcat writes standard output", "zstd", ["f.zst"], argv0="zcat", files={"f.zst": HELLO_ZST},
         stdout="hello\n", expect_files={"f.zst": EXISTS}),
    Case("zstdcat passes plain text through", "zstd", ["plain"], argv0="zstdcat", files={"plain": "as is\n"},
         stdout="as is\n"),
    Case("gunzip.exe decompresses and removes", "zstd", ["-q", "f.zst"], argv0="gunzip.exe",
         files={"f.zst": HELLO_ZST}, expect_files={"f": "hello\n", "f.zst": ABSENT}),
    Case("unzstd decompresses", "zstd", ["-q", "f.zst"], argv0="/usr/local/bin/unzstd",
         files={"f.zst": HELLO_ZST}, expect_files={"f": "hello\n", "f.zst": EXISTS}),

    # names: links, lists, directories
    Case("symbolic link inputs are ignored", "zstd", ["-q", "l", "f"], files={"f": "abc"}, setup=["ln -s f l"],
         expect_files={"f.zst": EXISTS, "l.zst": ABSENT},
         posix_only=posix_only("symlinks")),
    Case("only links: status 1", "zstd", ["l"], files={"f": "abc"}, setup=["ln -s f l"],
         stderr="Warning : l is a symbolic link, ignoring \n", status=1, expect_files={"l.zst": ABSENT},
         posix_only=posix_only("symlinks")),
    Case("-f keeps links", "zstd", ["-q", "-f", "l"], files={"f": "abc"}, setup=["ln -s f l"],
         expect_files={"l.zst": EXISTS}),
    Case("a link to a named pipe is kept", "zstd", ["-q", "-c", "l"],
         setup=["mkfifo p", "ln -s p l", "(printf 'piped data' > p &) >/dev/null 2>&1"],
         stdout=Match(r"\(\\xb5/\\xfd.*piped data.*"),
         posix_only=posix_only("symlinks")),
    Case("list file with CR LF lines", "zstd", ["-q", "--filelist", "list"],
         files={"list": "a\r\nsub/b\r\n", "a": "1", "sub/b": "2"},
         expect_files={"a.zst": EXISTS, "sub/b.zst": EXISTS}),
    Case("missing list file", "zstd", ["--filelist=nolist"], stderr="zstd: error reading nolist \n", status=1),
    Case("empty list file", "zstd", ["--filelist=list", "f"], files={"list": "", "f": "a"},
         stderr="zstd: error reading list \n", status=1, expect_files={"f.zst": ABSENT}),
    Case("-r on an empty directory", "zstd", ["-r", "d"], setup=["mkdir d"],
         stderr="please provide correct input file(s) or non-empty directories -- ignored \n"),
    Case("-r expands directories and keeps files", "zstd", ["-q", "-r", "d", "f"],
         files={"d/a": "1", "d/sub/b": "2", "f": "3"},
         expect_files={"d/a.zst": EXISTS, "d/sub/b.zst": EXISTS, "f.zst": EXISTS}),
    Case("-r skips links inside directories", "zstd", ["-r", "d"], files={"d/a": "1", "t": "2"},
         setup=["ln -s ../t d/l"], stderr=Contains("Warning : d/l is a symbolic link, ignoring\n"),
         expect_files={"d/a.zst": EXISTS, "d/l.zst": ABSENT},
         posix_only=posix_only("symlinks")),
    Case("-r -f ends a link cycle", "zstd", ["-r", "-f", "d"], files={"d/a": "1"}, setup=["ln -s . d/self", "ln -s .. d/sub"],
         stderr=Contains("Warning : d/self leads back into a directory being walked, ignoring\n",
                         "Warning : d/sub/d leads back into a directory being walked, ignoring\n"),
         expect_files={"d/a.zst": EXISTS}, timeout=20,
         posix_only=posix_only("symlinks")),
    Case("-r with an unreadable directory fails", "zstd", ["-q", "-r", "d"], files={"d/a": "1", "ro/x": ""},
         setup=["mkdir d/locked", "chmod 000 d/locked"], readonly=["ro"],
         stderr="Cannot open directory 'd/locked'\n", status=1, expect_files={"d/a.zst": EXISTS}),
    # a tree deeper than a path can name: the entries beyond are reported, not lost in silence
    Case("-r with entries too deep to examine fails", "zstd", ["-q", "-r", "deep"], files={"deep/a": "1"},
         setup=["cd deep && python3 -c \"import os\nfor _ in range(20): os.mkdir('d' * 250); os.chdir('d' * 250)\nopen('f', 'w').write('x')\""],
         stderr=Contains("zstd: can't stat deep%sddd" % pv("sep"), ": File name too long -- ignored \n"),
         status=1,
         expect_files={"deep/a.zst": EXISTS}),
]
