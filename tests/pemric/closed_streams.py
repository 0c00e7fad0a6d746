"""Closed standard descriptors at start: messages and listings never land in
the chunk written, and a closed standard input or output still fails."""
from harness import Case, ABSENT, CLOSED

P = "pemric"
SRC = {"p.lua": "local x = 1\nprint(x)\n"}


def chunk_like(reference):
    def check(tmp):
        with open("%s/out" % tmp, "rb") as a, open("%s/%s" % (tmp, reference), "rb") as b:
            return None if a.read() == b.read() else "out differs from " + reference
    return check


CASES = [
    Case("closed stdout: the listing fails and no chunk is left", P, ["-l", "-o", "out", "p.lua"], files=SRC,
         stdout_to=CLOSED, stderr="{bin}/pemric: cannot write stdout: Bad file descriptor\n", status=1,
         expect_files={"out": ABSENT}),
    Case("closed stderr: the chunk holds only itself", P, ["-o", "out", "p.lua"], files=SRC, stderr_to=CLOSED,
         setup=["{bin}/pemric -o ref p.lua"], check=chunk_like("ref")),
    Case("closed stdin: reading it fails", P, ["-o", "out", "-"], stdin=CLOSED,
         stderr="{bin}/pemric: cannot read stdin\n", status=1, expect_files={"out": ABSENT}),
]
