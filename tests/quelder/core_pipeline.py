"""Tree mode: reading (XML, HTML, push, gzip, standard input), XPath results,
serialisation, canonical forms, compression, the copy and insertion tests and
the step timings."""
import gzip

from _core import no_temporary, Q, DECL, THREE, HTML, HTML_DOCTYPE
from harness import ABSENT, Match, posix_only

A = {"a.xml": THREE}
NS = (DECL + "<!-- c -->\n<n:r xmlns:n=\"urn:n\" xmlns:u=\"urn:u\" b=\"2\" a=\"1\">"
      "<n:a   x=\"1\"/><![CDATA[x<y]]></n:r>\n")
C14N = '<!-- c -->\n<n:r xmlns:n="urn:n" xmlns:u="urn:u" a="1" b="2"><n:a x="1"></n:a>x&lt;y</n:r>'
EXC = '<!-- c -->\n<n:r xmlns:n="urn:n" a="1" b="2"><n:a x="1"></n:a>x&lt;y</n:r>'
XPATH = {"a.xml": THREE, "s.xml": DECL + "<r><s>one</s><s>two</s></r>\n"}


def gzipped(*docs):
    """An expected-file check: the file is gzip holding the documents in order."""
    want = "".join(docs).encode()

    def check(data):
        if data[:2] != b"\x1f\x8b":
            return "not gzip data: %r" % data[:10]
        got = gzip.decompress(data)
        return None if got == want else "decompressed %r, expected %r" % (got, want)
    return check


def ms(name):
    return r"%s took \d+ ms\n" % name


CASES = [
    # reading
    Q("plain document written back", ["a.xml"], files=A, stdout=THREE),
    Q("gzip input read transparently", ["a.xml.gz"], setup=["gzip -k a.xml"], files=A, stdout=THREE),
    Q("gzip input on standard input", ["-"], stdin=gzip.compress(THREE.encode()), stdout=THREE),
    # the content decides, not the name: plain files are read as they stand
    Q("gzip content under a plain name", ["b.xml"], files={"b.xml": gzip.compress(THREE.encode())}, stdout=THREE),
    Q("plain content under a gzip name", ["b.gz"], files={"b.gz": THREE}, stdout=THREE),
    Q("plain input from a pipe", ["-c", "{bin}/quelder <(cat a.xml)"], prog="/bin/bash", files=A, stdout=THREE,
      posix_only=posix_only("devices")),
    Q("push mode passes gzip bytes unchanged", ["--push", "a.xml.gz"], setup=["gzip -k a.xml"], files=A,
      stderr=Match(r".*Start tag expected.*"), status=4),
    Q("push mode from a file and from standard input", ["--push", "a.xml", "-"], files=A, stdin=THREE,
      stdout=THREE + THREE),
    Q("html file, pushed, from standard input", ["--html", "h.html", "--push", "-"], files={"h.html": HTML},
      stdin=HTML, stdout=(HTML_DOCTYPE + "<html><body><p>hi<br>there</p></body></html>\n") * 2),
    Q("html written as XML", ["--html", "--xmlout", "h.html"], files={"h.html": HTML},
      stdout='<?xml version="1.0" standalone="yes"?>\n' + HTML_DOCTYPE
             + "<html><body><p>hi<br/>there</p></body></html>\n"),

    # XPath
    Q("xpath number", ["--xpath", "count(//a)", "a.xml"], files=A, stdout="3\n"),
    Q("xpath0 number has no separator", ["--xpath0", "count(//a)", "a.xml"], files=A, stdout="3"),
    Q("xpath node set, one node a line", ["--xpath", "//a", "a.xml"], files=A,
      stdout="<a>1</a>\n<a>2</a>\n<a>3</a>\n"),
    Q("xpath0 node set, zero bytes between", ["--xpath0", "//s/text()", "s.xml"], files=XPATH,
      stdout=b"one\x00two\x00"),
    Q("xpath attribute and text nodes", ["--xpath", "//s[2]/text() | /r/@*", "s.xml"],
      files={"s.xml": DECL + '<r k="v"><s>one</s><s>two</s></r>\n'}, stdout=' k="v"\ntwo\n'),
    Q("xpath empty set", ["--xpath", "//zz", "a.xml"], files=A, stderr="XPath set is empty\n", status=11),
    Q("xpath empty set, quietly", ["--quiet", "--xpath", "//zz", "a.xml"], files=A, status=11),
    Q("xpath booleans", ["--xpath", "1=1", "a.xml", "--xpath0", "1=2", "a.xml"], files=A, stdout="falsefalse"),
    Q("xpath boolean with newline", ["--xpath", "1=1", "a.xml"], files=A, stdout="true\n"),
    Q("xpath infinities and NaN", ["--xpath", "1 div 0", "a.xml"], files=A, stdout="Infinity\n"),
    Q("xpath negative infinity", ["--xpath", "-1 div 0", "a.xml"], files=A, stdout="-Infinity\n"),
    Q("xpath not a number", ["--xpath", "0 div 0", "a.xml"], files=A, stdout="NaN\n"),
    Q("xpath fractions and large numbers", ["--xpath", "concat(1.5, '')", "a.xml"], files=A, stdout="1.5\n"),
    Q("xpath large number in %g form", ["--xpath", "1e30 * 1", "a.xml"], files=A, stdout="1e+30\n"),
    Q("xpath string", ["--xpath", "string(//s[2])", "s.xml"], files=XPATH, stdout="two\n"),
    Q("xpath0 string", ["--xpath0", "string(//s)", "s.xml"], files=XPATH, stdout="one"),
    Q("xpath compilation failure", ["--xpath", "//[", "a.xml"], files=A,
      stderr=Match(r".*Invalid expression.*XPath compilation failure\n"), status=10),
    Q("xpath evaluation failure", ["--xpath", "nosuch()", "a.xml"], files=A,
      stderr=Match(r".*Unregistered function: nosuch\nXPath evaluation failure\n"), status=10),

    # serialisation
    Q("format re-indents", ["--format", "a.xml"], files={"a.xml": DECL + "<r> <a>1</a>\n <b/></r>"},
      stdout=DECL + "<r>\n  <a>1</a>\n  <b/>\n</r>\n"),
    Q("indent string from the environment", ["--format", "a.xml"], files=A, env={"QUELDER_INDENT": "\t"},
      stdout=DECL + "<r>\n\t<a>1</a>\n\t<a>2</a>\n\t<a>3</a>\n</r>\n"),
    Q("pretty 1 formats without dropping blanks", ["--pretty", "1", "a.xml"], files=A,
      stdout=DECL + "<r>\n  <a>1</a>\n  <a>2</a>\n  <a>3</a>\n</r>\n"),
    Q("pretty 2 puts whitespace inside tags", ["--pretty", "2", "a.xml"],
      files={"a.xml": DECL + '<r x="1"><a>1</a></r>\n'}, stdout=DECL + '<r\n    x="1"\n  ><a\n    >1</a\n  ></r\n>\n'),
    Q("encode re-encodes", ["--encode", "ISO-8859-1", "a.xml"],
      files={"a.xml": DECL + "<r>\u00e9</r>\n"},
      stdout=b'<?xml version="1.0" encoding="ISO-8859-1"?>\n<r>\xe9</r>\n'),
    Q("noblanks drops ignorable blanks", ["--noblanks", "a.xml"], files={"a.xml": DECL + "<r>\n <a/>\n</r>\n"},
      stdout=DECL + "<r><a/></r>\n"),
    Q("dropdtd removes the doctype", ["--dropdtd", "v.xml"],
      files={"v.xml": DECL + "<!DOCTYPE r [<!ELEMENT r EMPTY>]>\n<r/>\n"}, stdout=DECL + "<r/>\n"),
    Q("dropdtd keeps the DTD for validation", ["--dropdtd", "--postvalid", "v.xml"],
      files={"v.xml": DECL + "<!DOCTYPE r [<!ELEMENT r EMPTY>]>\n<r>x</r>\n"}, stdout=DECL + "<r>x</r>\n",
      stderr=Match(r".*Document v\.xml does not validate\n"), status=3),
    Q("output to a file", ["-o", "out.xml", "a.xml"], files=A, expect_files={"out.xml": THREE}),
    # the library reads "%XX" in an output name as an escape; no empty file is
    # left under the name given, and no temporary one beside either name
    Q("output name with an escape", ["-o", "a%41.xml", "a.xml"], files=A,
      expect_files={"aA.xml": THREE, "a%41.xml": ABSENT}, check=no_temporary),
    Q("compressed output name taken as it stands", ["--compress", "-o", "c%41.gz", "a.xml"], files=A,
      expect_files={"c%41.gz": gzipped(THREE), "cA.gz": ABSENT}),
    Q("auto document", ["--auto"], stdout=DECL + "<info>abc</info>\n"),
    Q("auto document without output", ["--auto", "--noout"]),
    Q("auto document after the files", ["a.xml", "--auto"], files=A, stdout=THREE + DECL + "<info>abc</info>\n"),

    # canonical forms
    Q("c14n 1.0", ["--c14n", "n.xml"], files={"n.xml": NS}, stdout=C14N),
    Q("c14n 1.1", ["--c14n11", "n.xml"], files={"n.xml": NS}, stdout=C14N),
    Q("exclusive c14n drops unused namespaces", ["--exc-c14n", "n.xml"], files={"n.xml": NS}, stdout=EXC),
    Q("c14n ignores --output", ["--c14n", "--output", "f.xml", "n.xml"], files={"n.xml": NS}, stdout=C14N,
      expect_files={"f.xml": ABSENT}),

    # compression
    Q("compress to a file", ["--compress", "-o", "out.gz", "a.xml"], files=A,
      expect_files={"out.gz": gzipped(THREE)}),
    Q("compress two documents to standard output", ["--compress", "a.xml", "a.xml"], files=A,
      stdout_to="out.gz", expect_files={"out.gz": gzipped(THREE, THREE)}),
    Q("compress with -o - writes standard output", ["--compress", "-o", "-", "a.xml"], files=A,
      stdout_to="out.gz", expect_files={"out.gz": gzipped(THREE), "-": ABSENT}),
    Q("-o - without compress writes standard output", ["-o", "-", "a.xml"], files=A, stdout=THREE,
      expect_files={"-": ABSENT}),

    # copy and insertion tests, timings
    Q("copy test writes the copy", ["--copy", "a.xml"], files=A, stdout=THREE),
    Q("copy timings on every pass", ["--copy", "--timing", "--repeat", "--noout", "a.xml"], files=A,
      stderr=Match("(%s%s){100}%s" % (ms("Copying"), ms("Freeing original"), ms("100 iterations")))),
    Q("step timings of one pass", ["--timing", "a.xml"], files=A, stdout=THREE,
      stderr=Match(ms("Parsing") + ms("Saving") + ms("Freeing"))),
    Q("insertion test lists the insertable elements", ["--insert", "--loaddtd", "--noout", "v.xml"],
      files={"v.xml": DECL + '<!DOCTYPE r SYSTEM "d.dtd">\n<r><a/></r>\n',
             "d.dtd": "<!ELEMENT r (a|b)*>\n<!ELEMENT a EMPTY>\n<!ELEMENT b EMPTY>\n"},
      stderr="2 element types can be inserted under root:\na\nb\n"),
    Q("insertion test without a DTD", ["--insert", "--noout", "a.xml"], files=A,
      stderr="could not get valid list of elements\n"),
    Q("insertion test on a childless root prints nothing", ["--insert", "--noout", "e.xml"],
      files={"e.xml": DECL + "<r/>\n"}),
]
