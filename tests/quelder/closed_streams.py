"""Closed standard descriptors at start: no message lands in the output
file, a closed standard output still fails as a write error, and a closed
standard input is no empty document."""
from _core import Q, DECL, THREE
from harness import CLOSED, Contains

A = {"a.xml": THREE}
BAD = {"bad.xml": DECL + "<r><a></r>\n"}

CASES = [
    Q("closed stderr: the output holds only the document", ["--recover", "-o", "out.xml", "bad.xml", "a.xml"],
      files=dict(A, **BAD), stderr_to=CLOSED, expect_files={"out.xml": THREE}),
    Q("closed stdout: the document fails as a write error", ["a.xml"], files=A, stdout_to=CLOSED,
      stderr="failed save to -\n", status=6),
    Q("closed stdout: xpath output fails as a write error", ["--xpath", "//a", "a.xml"], files=A, stdout_to=CLOSED,
      stderr="Can't write data\n", status=6),
    Q("closed stdin: reading it fails", ["-"], stdin=CLOSED, stderr=Contains("-:1: I/O warning"), status=4),
]
