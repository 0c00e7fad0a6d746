"""Closed standard descriptors at start: no message lands in an output, a
prompt never reads a data file, and a closed standard input or output still
fails as a read or write error."""
from harness import Case, CLOSED
from _fileio_data import TEXT, SMALL

Z = "zstd"
SEQ = b"yes\n" + b"".join(b"%d\n" % i for i in range(1, 3001))


def same_as(path, reference):
    def check(tmp):
        with open("%s/%s" % (tmp, path), "rb") as a, open("%s/%s" % (tmp, reference), "rb") as b:
            return None if a.read() == b.read() else "%s differs from %s" % (path, reference)
    return check


CASES = [
    Case("closed stderr: compression from standard input into -o", Z, ["-v", "-f", "-o", "out.zst"],
         stdin=TEXT, stderr_to=CLOSED, files={"src": TEXT}, setup=["{bin}/zstd -q -o ref.zst < src"],
         check=same_as("out.zst", "ref.zst")),
    Case("closed stderr: decompression from standard input into -o", "/bin/sh",
         ["-c", "exec {bin}/zstd -v -d -f -o out < src.zst"], stderr_to=CLOSED, files={"src": TEXT},
         setup=["{bin}/zstd -q src"], expect_files={"out": TEXT}),
    Case("closed stderr: several inputs into one -o", Z, ["-v", "-f", "a", "b", "-o", "out.zst"],
         stderr_to=CLOSED, files={"a": TEXT, "b": SMALL}, setup=["{bin}/zstd -q -f a b -o ref.zst"],
         check=same_as("out.zst", "ref.zst")),
    Case("closed stdout: output meant for it fails", Z, ["-c", "a"], files={"a": TEXT}, stdout_to=CLOSED,
         stderr="zstd: error 70 : Write error : cannot write block : Bad file descriptor \n", status=70,
         expect_files={"a": TEXT}),
    Case("closed stdout: a named output is written whole", Z, ["-v", "-f", "a", "-o", "out.zst"],
         files={"a": TEXT}, stdout_to=CLOSED, stderr=None, setup=["{bin}/zstd -q a -o ref.zst"],
         check=same_as("out.zst", "ref.zst")),
    # the prompt finds no answer: the existing output stays
    Case("closed stdin: the overwrite prompt never reads the source", Z, ["src"], stdin=CLOSED,
         files={"src": SEQ, "src.zst": "old"},
         stderr="zstd: src.zst already exists; overwrite (y/n) ? Not overwritten  \n \n", status=1,
         expect_files={"src.zst": "old", "src": SEQ}),
    Case("closed stdin: reading it fails", Z, ["-c"], stdin=CLOSED, stdout=None,
         stderr="zstd: error 37 : Read error \n", status=37),
]
