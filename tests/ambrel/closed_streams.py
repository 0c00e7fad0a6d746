"""Closed standard descriptors at start: no message lands in the catalog
being saved, a closed standard output still fails, and the shell reads no
file in place of a closed standard input."""
from harness import Case, CLOSED
from _ambrel import ENV, catalog

A = "ambrel"
SX = '<system systemId="http://example.org/x.dtd" uri="file:///local/x.dtd"/>'
S1 = '<system systemId="http://example.org/1.dtd" uri="file:///local/1.dtd"/>'
ADD1 = ["--add", "system", "http://example.org/1.dtd", "file:///local/1.dtd"]


def e(name, args, **kw):
    kw.setdefault("files", {"cat.xml": catalog(SX)})
    return Case(name, A, args, env=ENV, **kw)


CASES = [
    e("closed stderr: the saved catalog holds only entries", ["-v", "--noout"] + ADD1 + ["cat.xml"],
      stderr_to=CLOSED, expect_files={"cat.xml": catalog(SX, S1)}),
    e("closed stdout: printing the catalog fails, the file stays", ADD1 + ["cat.xml"], stdout_to=CLOSED,
      stderr="could not write to standard output\n", status=2, expect_files={"cat.xml": catalog(SX)}),
    e("closed stdout: a saved catalog holds only entries", ["-v", "--noout"] + ADD1 + ["cat.xml"],
      stdout_to=CLOSED, stderr=None, expect_files={"cat.xml": catalog(SX, S1)}),
    e("closed stdin: the shell ends at once", ["--shell", "cat.xml"], stdin=CLOSED, stdout="> ",
      expect_files={"cat.xml": catalog(SX)}),
]
