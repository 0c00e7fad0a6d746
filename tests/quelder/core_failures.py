"""Failure paths: missing, unreadable and malformed inputs, full devices,
unwritable outputs, and which failure decides the exit status."""
import gzip

from _core import Q, DECL, THREE
from harness import ABSENT, Match

A = {"a.xml": THREE}
NS = {"n.xml": DECL + '<n:r xmlns:n="urn:n"/>\n'}
LIB = r".*"

CASES = [
    Q("missing file", ["gone.xml"], stderr=Match(r"Can't open gone\.xml\n"), status=4),
    Q("missing file in push mode", ["--push", "gone.xml"], stderr="Can't open gone.xml\n", status=4),
    Q("missing HTML file", ["--html", "gone.html"], stderr=Match(LIB + "gone.html.*"), status=1),
    Q("unreadable file", ["sub/a.xml"], files={"sub/a.xml": THREE}, setup=["chmod 000 sub/a.xml"],
      readonly=["sub"], stderr="Can't open sub/a.xml\n", status=4),
    Q("malformed document", ["bad.xml"], files={"bad.xml": "<r><a>"},
      stderr=Match(r"bad\.xml:1: parser error : .*"), status=4),
    Q("malformed document with recover is written", ["--recover", "bad.xml"], files={"bad.xml": "<r><a>x"},
      stdout=DECL + "<r><a>x</a></r>\n", stderr=Match(LIB)),
    Q("a directory as input", ["."], stderr=Match(LIB), status=4),
    # a read error is not the end of the input
    Q("a directory as push input", ["--push", "."], stderr=Match(LIB + r"Can't read \.\n"), status=4),
    Q("truncated gzip input", ["t.xml.gz"], setup=["head -c 30 full.gz > t.xml.gz"],
      files={"full.gz": gzip.compress((DECL + "<r>" + "<a>x</a>" * 200 + "</r>\n").encode())},
      stderr=Match(LIB), status=4),

    Q("the next file is still processed", ["gone.xml", "a.xml"], files=A, stdout=THREE,
      stderr="Can't open gone.xml\n", status=4),
    Q("the last failure decides", ["--xpath", "//z", "gone.xml", "a.xml"], files=A,
      stderr="Can't open gone.xml\nXPath set is empty\n", status=11),
    Q("the last failure decides, reversed", ["--xpath", "//z", "a.xml", "gone.xml"], files=A,
      stderr="XPath set is empty\nCan't open gone.xml\n", status=4),
    Q("pattern that does not compile ends the run", ["--pattern", "[", "a.xml"], files=A,
      stderr="Warning: Option --pattern requires --stream or --walker\nPattern [ failed to compile\n",
      status=7),

    Q("serialisation to a full device", ["a.xml"], files=A, stdout_to="/dev/full",
      stderr="failed save to -\n", status=6),
    Q("output file on a full device", ["-o", "/dev/full", "a.xml"], files=A,
      stderr="failed save to /dev/full\n", status=6),
    Q("compressed output to a full device", ["--compress", "a.xml"], files=A, stdout_to="/dev/full",
      stderr="failed save to -\n", status=6),
    Q("compressed output file on a full device", ["--compress", "-o", "/dev/full", "a.xml"], files=A,
      stderr="failed save to /dev/full\n", status=6),
    Q("canonical output to a full device", ["--c14n", "a.xml"], files=A, stdout_to="/dev/full",
      stderr="Can't write data\n", status=6),
    Q("xpath nodes to a full device", ["--xpath", "//a", "a.xml"], files=A, stdout_to="/dev/full",
      stderr="Can't write data\n", status=6),
    Q("xpath number to a full device", ["--xpath", "count(//a)", "a.xml"], files=A, stdout_to="/dev/full",
      stderr="Can't write data\n", status=6),
    Q("output into a missing directory", ["-o", "no/dir/out.xml", "a.xml"], files=A,
      stderr=Match(LIB + "failed save to no/dir/out.xml\n"), status=6, expect_files={"no": ABSENT}),
    Q("output into a read-only directory", ["-o", "ro/out.xml", "a.xml"], files=dict(A, **{"ro/keep": ""}),
      readonly=["ro"], stderr=Match(LIB + "failed save to ro/out.xml\n"), status=6,
      expect_files={"ro/out.xml": ABSENT}),
    Q("a failed save does not stop later files", ["a.xml", "a.xml"], files=A, stdout_to="/dev/full",
      stderr="failed save to -\nfailed save to -\n", status=6),

    Q("strict namespaces accept declared prefixes", ["--strict-namespace", "--noout", "n.xml"], files=NS),
]
