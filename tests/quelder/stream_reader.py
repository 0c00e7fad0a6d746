"""quelder --stream and --walker: node lines, pattern matches, validation
through the reader, failures and hostile input."""
import gzip

from harness import Case, Contains, Match

# The machine's catalogs never take part.
ENV = {"XML_CATALOG_FILES": ""}


def q(name, args, **kw):
    kw.setdefault("env", ENV)
    return Case(name, "quelder", args, **kw)


SMALL = "<a>x</a>\n"
MIXED = ('<?xml version="1.0"?>\n<!DOCTYPE r [<!ENTITY e "ent">]>\n'
         '<r a="1"><!--c--><?p d?><![CDATA[x<y]]><e/>&e;</r>\n')
MIXED_LINES = ("0 10 r 0 0\n"
               "0 1 r 0 0\n"
               "1 8 #comment 0 1 c\n"
               "1 7 p 0 1 d\n"
               "1 4 #cdata-section 0 1 x<y\n"
               "1 1 e 1 0\n")
NESTED = '<r><b/><c k="v">t</c><d><c/></d></r>'
NS_DOC = '<r xmlns:p="urn:p"><p:i/><i/><p:i><p:i/></p:i></r>'

DTD = '<!ELEMENT r (b,c)><!ELEMENT b EMPTY><!ELEMENT c (#PCDATA)><!ATTLIST c k CDATA #REQUIRED>\n'
VALID = '<!DOCTYPE r SYSTEM "v.dtd">\n<r><b/><c k="v">t</c></r>\n'
INVALID = '<!DOCTYPE r SYSTEM "v.dtd">\n<r><c>t</c></r>\n'
PLAIN_VALID = '<r><b/><c k="v">t</c></r>\n'
PLAIN_INVALID = '<r><c>t</c></r>\n'
RNG = ('<element name="r" xmlns="http://relaxng.org/ns/structure/1.0">'
       '<element name="b"><empty/></element>'
       '<element name="c"><attribute name="k"/><text/></element></element>\n')
XSD = ('<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:element name="r">'
       '<xs:complexType><xs:sequence><xs:element name="b"/><xs:element name="c"><xs:complexType>'
       '<xs:simpleContent><xs:extension base="xs:string"><xs:attribute name="k" use="required"/>'
       '</xs:extension></xs:simpleContent></xs:complexType></xs:element></xs:sequence>'
       '</xs:complexType></xs:element></xs:schema>\n')
SCHEMAS = {"v.dtd": DTD, "ok.xml": VALID, "inv.xml": INVALID, "pok.xml": PLAIN_VALID,
           "pinv.xml": PLAIN_INVALID, "r.rng": RNG, "r.xsd": XSD, "bad.xml": "<a><b></a>\n"}

LAUGHS6 = ('<!DOCTYPE l [<!ENTITY l0 "lol">'
           + "".join('<!ENTITY l%d "%s">' % (i, ("&l%d;" % (i - 1)) * 10) for i in range(1, 7))
           + "]>\n<l>&l6;</l>\n")

CASES = [
    # Node lines: depth, type, name, empty flag, has-value flag and value.
    q("debug lines of a small document", ["--stream", "--debug", "a.xml"], files={"a.xml": SMALL},
      stdout="0 1 a 0 0\n1 3 #text 0 1 x\n0 15 a 0 0\n"),
    q("debug lines of every node kind", ["--stream", "--debug", "m.xml"], files={"m.xml": MIXED},
      stdout=MIXED_LINES + "1 5 e 0 0\n0 15 r 0 0\n"),
    q("debug lines with entities substituted", ["--stream", "--debug", "--noent", "m.xml"],
      files={"m.xml": MIXED}, stdout=MIXED_LINES + "1 3 #text 0 1 ent\n0 15 r 0 0\n"),
    q("walker debug lines equal stream ones", ["--walker", "--debug", "m.xml"],
      files={"m.xml": MIXED}, stdout=MIXED_LINES + "1 5 e 0 0\n0 15 r 0 0\n"),
    q("stream reads standard input", ["--stream", "--debug", "-"], stdin=SMALL,
      stdout="0 1 a 0 0\n1 3 #text 0 1 x\n0 15 a 0 0\n"),
    # Closing the first stream leaves standard input open: the second pass
    # finds it empty instead of failing to open it.
    q("standard input survives a stream", ["--stream", "--debug", "-", "-"], stdin="<a/>",
      stdout="0 1 a 1 0\n", stderr=Match(r"-:1: parser error : Document is empty\n.*- : failed to parse\n"),
      status=1),
    q("stream reads gzip input", ["--stream", "--debug", "a.xml.gz"],
      files={"a.xml.gz": gzip.compress(SMALL.encode())},
      stdout="0 1 a 0 0\n1 3 #text 0 1 x\n0 15 a 0 0\n"),
    q("stream processes each pass", ["--stream", "--debug", "--repeat", "a.xml"],
      files={"a.xml": "<a/>"}, stdout="0 1 a 1 0\n" * 100),
    q("walker alone is silent", ["--walker", "n.xml"], files={"n.xml": NESTED}),
    q("stream alone writes nothing", ["--stream", "n.xml"], files={"n.xml": NESTED}),

    # Patterns: direct match lines; the streaming matcher agrees silently,
    # empty elements included (pushed and popped on one node).
    q("stream pattern matches", ["--stream", "--pattern", "//c", "n.xml"], files={"n.xml": NESTED},
      stdout="Node /r/c matches pattern //c\nNode /r/d/c matches pattern //c\n"),
    q("stream pattern with a path", ["--stream", "--pattern", "/r/d/c", "n.xml"],
      files={"n.xml": NESTED}, stdout="Node /r/d/c matches pattern /r/d/c\n"),
    q("walker pattern with debug lines", ["--walker", "--debug", "--pattern", "c", "n.xml"],
      files={"n.xml": NESTED},
      stdout="0 1 r 0 0\n1 1 b 1 0\n1 1 c 0 0\nNode /r/c matches pattern c\n2 3 #text 0 1 t\n"
             "1 15 c 0 0\n1 1 d 0 0\n2 1 c 1 0\nNode /r/d/c matches pattern c\n1 15 d 0 0\n"
             "0 15 r 0 0\n"),
    q("walker binds the root's prefixes", ["--walker", "--pattern", "p:i", "ns.xml"],
      files={"ns.xml": NS_DOC},
      stdout="Node /r/p:i[1] matches pattern p:i\nNode /r/p:i[2] matches pattern p:i\n"
             "Node /r/p:i[2]/p:i matches pattern p:i\n"),
    q("stream compiles patterns without prefixes", ["--stream", "--pattern", "p:i", "ns.xml"],
      files={"ns.xml": NS_DOC}, stderr="Pattern p:i failed to compile\n", status=7),
    q("walker refuses a bad pattern", ["--walker", "--pattern", "a[1]", "n.xml"],
      files={"n.xml": NESTED}, stderr="Pattern a[1] failed to compile\n", status=7),
    # A valid pattern the matcher cannot stream is checked by direct matching.
    q("walker with a pattern that does not stream", ["--walker", "--pattern", "./.", "ns.xml"],
      files={"ns.xml": "<r><i/><j/></r>"},
      stdout="Node /r/i matches pattern ./.\nNode /r/j matches pattern ./.\n"),
    q("stream with a pattern that does not stream", ["--stream", "--pattern", "./.", "ns.xml"],
      files={"ns.xml": "<r><i/><j/></r>"},
      stdout="Node /r/i matches pattern ./.\nNode /r/j matches pattern ./.\n"),
    q("walker pattern on a document without root", ["--html", "--walker", "--pattern", "a", "c.html"],
      files={"c.html": "<!-- only a comment -->"},
      stderr="Document does not have a root element", status=1),
    # The two ways of matching report where they differ; the status stays.
    q("stream matchers disagree", ["--stream", "--pattern", "/r/.", "d.xml"], files={"d.xml": "<r><i/></r>"},
      stdout="Node /r/i matches pattern /r/.\n",
      stderr="xmlPatternMatch and xmlStreamPush disagree\n  pattern /r/. node /r\n"
             "xmlPatternMatch and xmlStreamPush disagree\n  pattern /r/. node /r/i\n"),
    q("walker matchers disagree", ["--walker", "--pattern", "/r/.", "d.xml"], files={"d.xml": "<r><i/></r>"},
      stdout="Node /r/i matches pattern /r/.\n",
      stderr="xmlPatternMatch and xmlStreamPush disagree\n  pattern /r/. node /r\n"
             "xmlPatternMatch and xmlStreamPush disagree\n  pattern /r/. node /r/i\n"),
    q("walker pattern on later files", ["--walker", "--pattern", "b", "n.xml", "n.xml"],
      files={"n.xml": NESTED}, stdout="Node /r/b matches pattern b\n" * 2),

    # Validation through the reader gives the statuses of tree mode.
    q("stream DTD validation", ["--stream", "--valid", "ok.xml", "inv.xml"], files=SCHEMAS,
      stderr=Match(r"inv\.xml:2: element c: validity error : .*Document inv\.xml does not validate\n"),
      status=3),
    q("stream DTD validation of a valid file", ["--stream", "--valid", "ok.xml"], files=SCHEMAS),
    q("stream DTD validation without a DTD", ["--stream", "--valid", "pok.xml"], files=SCHEMAS,
      stderr=Contains("Document pok.xml does not validate\n"), status=3),
    q("stream RELAX NG validation", ["--stream", "--relaxng", "r.rng", "pok.xml", "pinv.xml"],
      files=SCHEMAS,
      stderr=Match(r"pok\.xml validates\n.*Relax-NG validity error.*pinv\.xml fails to validate\n"),
      status=3),
    q("stream RELAX NG validation, quiet", ["--stream", "--quiet", "--relaxng", "r.rng", "pok.xml"],
      files=SCHEMAS),
    q("stream XML Schema validation", ["--stream", "--schema", "r.xsd", "pinv.xml", "pok.xml"],
      files=SCHEMAS,
      stderr=Match(r"pinv\.xml:1: Schemas validity error : .*pinv\.xml fails to validate\n"
                   r"pok\.xml validates\n"),
      status=3),
    q("tree mode agrees on the XML Schema status", ["--noout", "--schema", "r.xsd", "pinv.xml", "pok.xml"],
      files=SCHEMAS, stderr=Contains("pinv.xml fails to validate\n", "pok.xml validates\n"), status=3),
    q("stream schema failing to compile is dropped",
      ["--stream", "--relaxng", "none.rng", "pok.xml", "pinv.xml", "pok.xml"], files=SCHEMAS,
      stderr=Match(r"(?:(?!failed to compile).)*Relax-NG schema none\.rng failed to compile\n"
                   r"(?:(?!validat|compile).)*"),
      status=5),
    q("stream XSD failing to compile", ["--stream", "--schema", "r.rng", "pok.xml"], files=SCHEMAS,
      stderr=Contains("XSD schema r.rng failed to compile\n"), status=5),
    # A stream cut short by a parse error was not validated whole: it never
    # "validates", and the verdict comes before the parse failure.
    q("validity verdict comes before the parse failure",
      ["--stream", "--relaxng", "r.rng", "bad.xml"], files=SCHEMAS,
      stderr=Match(r"bad\.xml:1: parser error : Opening and ending tag mismatch.*"
                   r"bad\.xml fails to validate\nbad\.xml : failed to parse\n"),
      status=1),
    q("malformed file never validates against an XML Schema",
      ["--stream", "--schema", "r.xsd", "bad.xml", "pok.xml"], files=SCHEMAS,
      stderr=Match(r"(?:(?!validates).)*bad\.xml fails to validate\nbad\.xml : failed to parse\n"
                   r"pok\.xml validates\n"),
      status=1),

    # Failures.
    q("stream of a missing file", ["--stream", "none.xml"], stderr="Can't open none.xml\n", status=4),
    q("no memory for the reader", ["--stream", "--maxmem", "3000", "a.xml"], files={"a.xml": SMALL},
      stderr="Maximum memory exceeded (3000 bytes)\n", status=9),
    q("stream parse error", ["--stream", "bad.xml"], files=SCHEMAS,
      stderr=Match(r"bad\.xml:1: parser error .*bad\.xml : failed to parse\n"), status=1),
    q("later files are still streamed", ["--stream", "--debug", "none.xml", "a.xml"],
      files={"a.xml": "<a/>"}, stdout="0 1 a 1 0\n", stderr="Can't open none.xml\n", status=4),
    q("node lines to a full device", ["--stream", "--debug", "a.xml"], files={"a.xml": SMALL},
      stdout_to="/dev/full", stdout=None, stderr=None, status=6),
    q("stream timing line", ["--stream", "--timing", "a.xml"], files={"a.xml": SMALL},
      stderr=Match(r"Parsing took \d+ ms\n")),
    q("stream timing line with validation", ["--stream", "--timing", "--valid", "ok.xml"],
      files=SCHEMAS, stderr=Match(r"Parsing and validating took \d+ ms\n")),
    q("walker timing line", ["--walker", "--timing", "a.xml"], files={"a.xml": SMALL},
      stderr=Match(r"(?:.* took \d+ ms\n)*walking through the doc took \d+ ms\n(?:.* took \d+ ms\n)*")),

    # Hostile input ends with the library's error and the parse-failure status.
    q("deep nesting", ["--stream", "deep.xml"],
      setup=["python3 -c \"print('<a>'*3000+'</a>'*3000)\" > deep.xml"],
      stderr=Match(r"deep\.xml:1: parser error : Excessive depth in document: 256.*"
                   r"deep\.xml : failed to parse\n"),
      status=1),
    q("entity amplification", ["--stream", "--noent", "laughs.xml"],
      files={"laughs.xml": '<!DOCTYPE l [<!ENTITY l0 "lol">'
                           + "".join('<!ENTITY l%d "%s">' % (i, ("&l%d;" % (i - 1)) * 10)
                                     for i in range(1, 10))
                           + "]>\n<l>&l9;</l>\n"},
      stderr=Match(r".*Maximum entity amplification factor exceeded.*laughs\.xml : failed to parse\n"),
      status=1),
    # The reader takes the run's limit and loader: a higher factor lets a
    # million-fold expansion through; a DTD missing beside the file is found
    # in a --path directory.
    q("stream with a raised amplification limit", ["--stream", "--noent", "--max-ampl", "1000000", "l6.xml"],
      files={"l6.xml": LAUGHS6}),
    q("stream without it", ["--stream", "--noent", "l6.xml"], files={"l6.xml": LAUGHS6},
      stderr=Match(r".*Maximum entity amplification factor exceeded.*l6\.xml : failed to parse\n"),
      status=1),
    q("stream loads a DTD through --path", ["--stream", "--valid", "--load-trace", "--path", "dtds", "pv.xml"],
      files={"dtds/v.dtd": DTD, "pv.xml": '<!DOCTYPE r SYSTEM "gone/v.dtd">\n<r><b/><c k="v">t</c></r>\n'},
      stderr='Loaded URL="dtds/v.dtd" ID="(null)"\n'),
    q("huge attribute", ["--stream", "--debug", "big.xml"],
      setup=["python3 -c \"print('<a b=\\\"' + 'x'*10000001 + '\\\"/>')\" > big.xml"],
      stderr=Match(r"big\.xml:\d+: parser error : Resource limit exceeded.*big\.xml : failed to parse\n"),
      status=1),
]
