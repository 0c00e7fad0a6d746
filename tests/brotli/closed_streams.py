"""Closed standard descriptors at start: no message lands in an output, and
a closed standard input or output still fails as a read or write error."""
from harness import Case, ABSENT, CLOSED, posix_only
from _brotli import B, text, stored_stream, with_bin, decodes_to

T = text(50000)
BR = stored_stream(T)

CASES = [
    Case("closed stderr: compression from standard input into -o", B, ["-v", "-o", "out.br"], stdin=T,
         stderr_to=CLOSED, files=with_bin(), check=decodes_to("out.br", T)),
    Case("closed stderr: decompression from standard input into -o", B, ["-d", "-v", "-o", "out"], stdin=BR,
         stderr_to=CLOSED, expect_files={"out": T}),
    Case("closed stdout: output meant for it fails", B, ["-c", "a"], files={"a": T}, stdout_to=CLOSED,
         stderr="failed to write output [con]: Bad file descriptor\n", status=1, expect_files={"a": T}),
    Case("closed stdout: a named output is written whole", B, ["-v", "-o", "out.br", "a"], files=with_bin({"a": T}),
         stdout_to=CLOSED, stderr=None, check=decodes_to("out.br", T)),
    Case("closed stdin: reading it fails", B, ["-c"], stdin=CLOSED,
         stderr="failed to read input [con]: Bad file descriptor\n", status=1,
         posix_only=posix_only("closed_stream")),
    Case("closed stdin: decompression into -o fails and leaves nothing", B, ["-d", "-o", "out"], stdin=CLOSED,
         stderr="failed to read input [con]: Bad file descriptor\n", status=1, expect_files={"out": ABSENT},
         posix_only=posix_only("closed_stream")),
]
