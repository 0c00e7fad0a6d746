"""Failure paths: missing, unreadable and malformed inputs, full devices,
unwritable outputs, and which failure decides the exit status."""
import gzip
import os
import random
import re

from _core import no_temporary, Q, DECL, THREE
from harness import ABSENT, Match, posix_only, pv

A = {"a.xml": THREE}
NS = {"n.xml": DECL + '<n:r xmlns:n="urn:n"/>\n'}
LIB = r".*"

BIG = {"big.xml": DECL + "<r>" + "<a>some text</a>" * 2000 + "</r>\n"}


def capped(args):
    """Runs quelder with files limited to 4 blocks; the size signal is ignored,
    so writes past the limit fail as on a full disk."""
    return ["-c", "trap '' XFSZ; ulimit -f 4; exec {bin}/quelder " + " ".join(args)]


# 400 elements, gzipped and cut at 60 %: zlib decodes about the first 240
_rng = random.Random(5)
LONG = DECL + "<r>" + "".join("<e%03d>%s</e%03d>" % (i, "".join(_rng.choice("abcdefghij") for _ in range(20)), i)
                              for i in range(400)) + "</r>\n"
_LONG_GZ = gzip.compress(LONG.encode(), mtime=0)
CUT = {"cut.xml.gz": _LONG_GZ[:len(_LONG_GZ) * 6 // 10]}

CASES = [
    # what was decoded before the cut reaches the parser; the cut is still
    # the read error it is
    Q("truncated gzip input, recovered", ["--recover", "cut.xml.gz"], files=CUT,
      stdout=Match(re.escape(DECL) + "<r><e000>.*<e200>.*</e2[0-9][0-9]></r>\n"),
      stderr=Match(LIB + "I/O .*"), status=4),
    Q("truncated gzip input, streamed", ["--stream", "--debug", "cut.xml.gz"], files=CUT,
      stdout=Match("0 1 r 0 0\n1 1 e000 0 0\n.*1 1 e200 0 0\n.*"),
      stderr=Match(LIB + "cut.xml.gz : failed to parse\n"), status=1),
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
    Q("a directory as push input", ["--push", "."], stderr=Match(LIB + r"Can't %s \.\n" % pv("directory_fails_at")),
      status=4),
    # an endless input is read only as long as the parser takes it
    Q("push input that never ends", ["--push", "/dev/zero"], stderr=Match(LIB + "Start tag expected.*"),
      status=4, timeout=20),
    Q("truncated gzip input", ["t.xml.gz"], setup=["head -c 30 full.gz > t.xml.gz"],
      files={"full.gz": gzip.compress((DECL + "<r>" + "<a>x</a>" * 200 + "</r>\n").encode())},
      stderr=Match(LIB), status=4),
    # the document is whole, but the stream ends before its length and check
    Q("gzip input without its trailer", ["t.xml.gz"], setup=["head -c -8 a.xml.gz > t.xml.gz"],
      files={"a.xml.gz": gzip.compress(THREE.encode())}, stderr=Match(LIB), status=4),
    Q("gzip standard input without its trailer", ["-"], stdin=gzip.compress(THREE.encode())[:-8],
      stderr=Match(LIB), status=4),
    Q("gzip input with its trailer cut short, streamed", ["--stream", "t.xml.gz"],
      setup=["head -c -3 a.xml.gz > t.xml.gz"], files={"a.xml.gz": gzip.compress(THREE.encode())},
      stderr=Match(LIB + "t.xml.gz : failed to parse\n"), status=1),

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

    # an output file is replaced only once it is written whole
    Q("a failed save keeps the old output file", capped(["-o", "out.xml", "big.xml"]), prog="/bin/sh",
      files=dict(BIG, **{"out.xml": "OLD"}), stderr="failed save to out.xml\n", status=6,
      expect_files={"out.xml": "OLD"}, check=no_temporary),
    Q("a failed save leaves no new output file", capped(["-o", "out.xml", "big.xml"]), prog="/bin/sh",
      files=BIG, stderr="failed save to out.xml\n", status=6,
      expect_files={"out.xml": ABSENT}, check=no_temporary),
    Q("a failed compressed save keeps the old output file", capped(["--compress", "-o", "out.gz", "rnd.xml"]),
      prog="/bin/sh", files={"out.gz": "OLD"},
      setup=["{ printf '<r>'; head -c 30000 /dev/urandom | base64 -w0; printf '</r>'; } > rnd.xml"], stderr="failed save to out.gz\n", status=6,
      expect_files={"out.gz": "OLD"}, check=no_temporary),
    Q("a read-only output file is not replaced", ["-o", "d/out.xml", "a.xml"],
      files=dict(A, **{"d/out.xml": "OLD", "ro/keep": ""}), setup=["chmod 444 d/out.xml"], readonly=["ro"],
      stderr=Match(LIB + "failed save to d/out.xml\n"), status=6, expect_files={"d/out.xml": "OLD"}),
    Q("an output file of another owner is not replaced", [
        "-c", "chown 0:0 d/out.xml && chmod 644 d/out.xml && chown nobody d && "
              "exec setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups {bin}/quelder -o d/out.xml a.xml"],
      prog="/bin/sh", files=dict(A, **{"d/out.xml": "OLD"}), stderr=Match(LIB + "failed save to d/out.xml\n"),
      status=6, expect_files={"d/out.xml": "OLD"}, check=no_temporary,
      skip=None if os.geteuid() == 0 else "needs root to give the file another owner",
      posix_only=posix_only("other_user")),
    Q("a replaced output file keeps its mode", ["-o", "out.xml", "a.xml"], files=dict(A, **{"out.xml": "OLD"}),
      setup=["chmod 640 out.xml"], expect_files={"out.xml": THREE},
      check=lambda tmp: None if oct(os.stat(os.path.join(tmp, "out.xml")).st_mode & 0o777) == "0o640"
      else "mode changed",
         posix_only=posix_only("permissions")),
    Q("an output link is written through", ["-o", "link.xml", "a.xml"], files=dict(A, **{"real.xml": "OLD"}),
      setup=["ln -s real.xml link.xml"], expect_files={"real.xml": THREE},
      check=lambda tmp: None if os.path.islink(os.path.join(tmp, "link.xml")) else "link replaced",
         posix_only=posix_only("symlinks")),
    Q("strict namespaces accept declared prefixes", ["--strict-namespace", "--noout", "n.xml"], files=NS),
]
