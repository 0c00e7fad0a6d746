"""File names beyond any one-byte code page (on Windows: beyond the ANSI code
page), through three programs: compressed, checked, listed and restored, with
the name shown as it is."""
from harness import ABSENT, Case, Contains

NAME = "données-日本.txt"
DOC = "données-日本.xml"
DATA = "des données\n" * 50

CASES = [
    Case("zstd compresses, tests and restores a non-ASCII name", "/bin/sh",
         ["-c", "{bin}/zstd -q --rm '%s' && {bin}/zstd -t -q '%s.zst' && {bin}/zstd -d -q --rm '%s.zst'"
          % (NAME, NAME, NAME)],
         files={NAME: DATA}, expect_files={NAME: DATA, NAME + ".zst": ABSENT}),
    Case("zstd lists a non-ASCII name", "zstd", ["-l", NAME + ".zst"], files={NAME: DATA},
         setup=["{bin}/zstd -q '%s'" % NAME], stdout=Contains(NAME + ".zst\n")),
    Case("zstd shows a non-ASCII name", "zstd", ["-v", "-f", NAME], files={NAME: DATA},
         stderr=Contains("%s.zst" % NAME), expect_files={NAME + ".zst": __import__("harness").EXISTS}),
    Case("brotli round trip of a non-ASCII name", "/bin/sh",
         ["-c", "{bin}/brotli -j '%s' && {bin}/brotli -d -j '%s.br'" % (NAME, NAME)],
         files={NAME: DATA}, expect_files={NAME: DATA, NAME + ".br": ABSENT}),
    Case("quelder reads and writes non-ASCII names", "quelder", ["-o", "sortie-é.xml", DOC],
         env={"XML_CATALOG_FILES": ""}, files={DOC: '<?xml version="1.0"?>\n<r/>\n'},
         expect_files={"sortie-é.xml": '<?xml version="1.0"?>\n<r/>\n'}),
    Case("quelder names a non-ASCII file in its errors", "quelder", ["--noout", DOC],
         env={"XML_CATALOG_FILES": ""}, files={DOC: "<r>\n"}, stderr=Contains(DOC + ":2: parser error"), status=4),
]
