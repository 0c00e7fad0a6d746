"""quelder --sax: the event trace in full for SAX2 and SAX1, the quiet
table, schema validation through the SAX stream, and failures."""
from harness import Case, Contains, Match

ENV = {"XML_CATALOG_FILES": ""}


def q(name, args, **kw):
    kw.setdefault("env", ENV)
    return Case(name, "quelder", args, **kw)


RICH = """<?xml version="1.0"?>
<!DOCTYPE doc SYSTEM "doc.dtd" [
<!ELEMENT doc (#PCDATA|p:item)*>
<!ATTLIST doc kind (x|y) "x" id ID #IMPLIED>
<!ENTITY ent "entity text">
<!ENTITY ext SYSTEM "ext.txt">
<!NOTATION gif PUBLIC "image/gif">
<!ENTITY pic SYSTEM "pic.gif" NDATA gif>
]>
<?style href="s.css"?>
<!-- a comment -->
<doc xmlns="urn:d" xmlns:p="urn:p" p:at="0123456789">&ent;<p:item>abcdefghijklmnopqrstuvwxyz0123456789ABCDEF</p:item><![CDATA[cdata <here> that is quite long indeed]]><?pi?></doc>
"""

PROLOG = """SAX.setDocumentLocator()
SAX.startDocument()
SAX.internalSubset(doc, , doc.dtd)
SAX.elementDecl(doc, 3, ...)
SAX.attributeDecl(doc, kind, 9, 1, x, ...)
SAX.attributeDecl(doc, id, 2, 3, NULL, ...)
SAX.entityDecl(ent, 1, (null), (null), entity text)
SAX.getEntity(ent)
SAX.entityDecl(ext, 2, (null), ext.txt, (null))
SAX.notationDecl(gif, image/gif, (null))
SAX.unparsedEntityDecl(pic, (null), pic.gif, gif)
SAX.externalSubset(doc, , doc.dtd)
SAX.processingInstruction(style, href="s.css")
SAX.comment( a comment )
"""

SAX2_BODY = """SAX.startElementNs(doc, NULL, 'urn:d', 2, xmlns='urn:d', xmlns:p='urn:p', 2, 1, p:at='0123...', 10, kind='x...', 1)
SAX.getEntity(ent)
SAX.warning: Entity 'ent' not defined
SAX.reference(ent)
SAX.startElementNs(item, p, 'urn:p', 0, 0, 0)
SAX.characters(abcdefghijklmnopqrstuvwxyz0123, 42)
SAX.endElementNs(item, p, 'urn:p')
SAX.pcdata(cdata <here> that is, 38)
SAX.processingInstruction(pi, NULL)
SAX.endElementNs(doc, NULL, 'urn:d')
SAX.endDocument()
"""

SAX1_BODY = """SAX.startElement(doc, xmlns='urn:d', xmlns:p='urn:p', p:at='0123456789')
SAX.getEntity(ent)
SAX.warning: Entity 'ent' not defined
SAX.reference(ent)
SAX.startElement(p:item)
SAX.characters(abcdefghijklmnopqrstuvwxyz0123, 42)
SAX.endElement(p:item)
SAX.pcdata(cdata <here> that is, 38)
SAX.processingInstruction(pi, NULL)
SAX.endElement(doc)
SAX.endDocument()
"""

SIMPLE2 = """SAX.setDocumentLocator()
SAX.startDocument()
SAX.startElementNs(a, NULL, NULL, 0, 1, 0, b='c...', 1)
SAX.characters(x, 1)
SAX.endElementNs(a, NULL, NULL)
SAX.endDocument()
"""

XSD = ('<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:element name="r">'
       '<xs:complexType><xs:sequence><xs:element name="b"/></xs:sequence></xs:complexType>'
       '</xs:element></xs:schema>\n')
SCHEMA_FILES = {"r.xsd": XSD, "ok.xml": "<r><b/></r>", "bad.xml": "<r><c/></r>"}
OK_TRACE = """SAX.setDocumentLocator()
SAX.startDocument()
SAX.startElementNs(r, NULL, NULL, 0, 0, 0)
SAX.startElementNs(b, NULL, NULL, 0, 0, 0)
SAX.endElementNs(b, NULL, NULL)
SAX.endElementNs(r, NULL, NULL)
SAX.endDocument()
"""

# Needs more than 100,000 bytes at once.
BIG_ATTRIBUTE = '<a b="' + "x" * 200000 + '"/>'

CASES = [
    q("SAX2 trace of every event kind", ["--sax", "rich.xml"], files={"rich.xml": RICH},
      stdout=PROLOG + SAX2_BODY),
    q("SAX1 trace of every event kind", ["--sax", "--sax1", "rich.xml"], files={"rich.xml": RICH},
      stdout=PROLOG + SAX1_BODY),
    q("SAX2 element with an attribute", ["--sax", "a.xml"], files={"a.xml": '<a b="c">x</a>'},
      stdout=SIMPLE2),
    q("SAX1 element with an attribute", ["--sax", "--sax1", "a.xml"], files={"a.xml": '<a b="c">x</a>'},
      stdout="SAX.setDocumentLocator()\nSAX.startDocument()\nSAX.startElement(a, b='c')\n"
             "SAX.characters(x, 1)\nSAX.endElement(a)\nSAX.endDocument()\n"),
    q("long text and short attribute values", ["--sax", "-"],
      stdin='<t b="xy">' + "0123456789" * 10 + "</t>",
      stdout="SAX.setDocumentLocator()\nSAX.startDocument()\n"
             "SAX.startElementNs(t, NULL, NULL, 0, 1, 0, b='xy...', 2)\n"
             "SAX.characters(012345678901234567890123456789, 100)\n"
             "SAX.endElementNs(t, NULL, NULL)\nSAX.endDocument()\n"),
    q("HTML reports SAX1 element events", ["--sax", "--html", "h.html"],
      files={"h.html": "<html><body><p class=x>hi<br></body></html>"},
      stdout="SAX.setDocumentLocator()\nSAX.startDocument()\nSAX.startElement(html)\n"
             "SAX.startElement(body)\nSAX.startElement(p, class='x')\nSAX.characters(hi, 2)\n"
             "SAX.startElement(br)\nSAX.endElement(br)\nSAX.endElement(p)\nSAX.endElement(body)\n"
             "SAX.endElement(html)\nSAX.endDocument()\n"),
    # Well-formedness errors reach the trace only; the status stays 0.
    q("malformed document in the trace", ["--sax", "bad.xml"], files={"bad.xml": "<a><b></a>\n"},
      stdout="SAX.setDocumentLocator()\nSAX.startDocument()\n"
             "SAX.startElementNs(a, NULL, NULL, 0, 0, 0)\nSAX.startElementNs(b, NULL, NULL, 0, 0, 0)\n"
             "SAX.error: Opening and ending tag mismatch: b line 1 and a\nSAX.endDocument()\n"),
    # Recovering, the parser passes a missing name on.
    q("recovered document without a DOCTYPE name", ["--sax", "--recover", "n.xml"],
      files={"n.xml": "<!DOCTYPE><a/>"},
      stdout=Match(r"SAX\.setDocumentLocator\(\)\nSAX\.startDocument\(\)\n.*"
                   r"SAX\.internalSubset\(\(null\), , \)\nSAX\.externalSubset\(\(null\), , \)\n"
                   r"SAX\.startElementNs\(a, NULL, NULL, 0, 0, 0\)\n.*")),
    # Hostile input: the library's limits reach the trace, the status stays 0.
    q("deep nesting in the trace", ["--sax", "deep.xml"],
      setup=["python3 -c \"print('<a>'*3000+'</a>'*3000)\" > deep.xml"],
      stdout=Match(r"SAX\.setDocumentLocator\(\)\nSAX\.startDocument\(\)\n"
                   r"(?:SAX\.startElementNs\(a, NULL, NULL, 0, 0, 0\)\n){257}"
                   r"SAX\.error: Excessive depth in document: 257.*\nSAX\.endDocument\(\)\n")),
    q("huge attribute in the trace", ["--sax", "big.xml"],
      setup=["python3 -c \"print('<a b=\\\"' + 'x'*10000001 + '\\\"/>')\" > big.xml"],
      stdout=Contains("SAX.error: Resource limit exceeded")),
    # Running out of memory is no property of the document: it fails the run.
    q("out of memory in the trace", ["--sax", "--maxmem", "100000", "big.xml"],
      files={"big.xml": BIG_ATTRIBUTE},
      stdout="SAX.setDocumentLocator()\nSAX.startDocument()\nSAX.error: libxml2: out of memory\n"
             "SAX.endDocument()\n",
      stderr="Maximum memory exceeded (100000 bytes)\n", status=9),
    q("out of memory with the quiet table", ["--sax", "--noout", "--push", "--maxmem", "100000", "big.xml"],
      files={"big.xml": BIG_ATTRIBUTE},
      stderr="Maximum memory exceeded (100000 bytes)\n", status=9),
    q("trace to a full device", ["--sax", "a.xml"], files={"a.xml": "<a/>"},
      stdout_to="/dev/full", stdout=None, stderr=None, status=6),
    q("quiet table prints nothing", ["--sax", "--noout", "rich.xml"], files={"rich.xml": RICH}),
    q("quiet table on a malformed document", ["--sax", "--noout", "bad.xml"],
      files={"bad.xml": "<a><b></a>\n"}),
    q("missing HTML input", ["--sax", "--html", "none.html", "a.html"], files={"a.html": "<p>"},
      stdout='SAX.warning: failed to load "none.html": No such file or directory\n'
             "SAX.setDocumentLocator()\nSAX.startDocument()\nSAX.startElement(html)\n"
             "SAX.startElement(body)\nSAX.startElement(p)\nSAX.endElement(p)\n"
             "SAX.endElement(body)\nSAX.endElement(html)\nSAX.endDocument()\n",
      stderr="Can't open none.html\n", status=4),
    q("missing HTML input with the quiet table", ["--sax", "--noout", "--html", "none.html"],
      stderr="Can't open none.html\n", status=4),
    q("missing input", ["--sax", "none.xml", "a.xml"], files={"a.xml": "<a/>"},
      stdout="SAX.setDocumentLocator()\nSAX.startDocument()\n"
             "SAX.startElementNs(a, NULL, NULL, 0, 0, 0)\nSAX.endElementNs(a, NULL, NULL)\n"
             "SAX.endDocument()\n",
      stderr="Can't open none.xml\n", status=4),

    # With a compiled XML Schema the validator drives the trace.
    q("schema validation through SAX", ["--sax", "--schema", "r.xsd", "ok.xml"], files=SCHEMA_FILES,
      stdout=OK_TRACE, stderr="ok.xml validates\n"),
    q("schema validation failure through SAX", ["--sax", "--noout", "--schema", "r.xsd", "bad.xml", "ok.xml"],
      files=SCHEMA_FILES,
      stderr=Match(r"bad\.xml:1: Schemas validity error : Element 'c'.*\n"
                   r"bad\.xml fails to validate\nok\.xml validates\n"),
      status=3),
    q("quiet schema validation", ["--sax", "--noout", "--quiet", "--schema", "r.xsd", "ok.xml"],
      files=SCHEMA_FILES),
    # Repeated passes validate but neither report nor set a status.
    q("schema validation with repeat", ["--sax", "--noout", "--repeat", "--schema", "r.xsd", "bad.xml"],
      files=SCHEMA_FILES,
      stderr=Match(r"(?:bad\.xml:1: Schemas validity error : [^\n]*\n){100}")),
    q("missing input under schema validation", ["--sax", "--noout", "--schema", "r.xsd", "none.xml"],
      files=SCHEMA_FILES, stderr="Can't open none.xml\n", status=4),
]
