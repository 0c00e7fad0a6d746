"""DTD, RELAX NG and W3C XML Schema validation, XInclude and the namespace
check, with their messages and statuses."""
from _core import Q, DECL, THREE, DTD, VALID, INVALID, RNG, XSD
from harness import Match

DOCS = {"d.dtd": DTD, "v.xml": VALID, "i.xml": INVALID, "a.xml": THREE, "s.rng": RNG, "s.xsd": XSD,
        "bad.xsd": "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element/></xs:schema>",
        "bad.rng": "<grammar xmlns='http://relaxng.org/ns/structure/1.0'/>"}
CATALOG = ('<?xml version="1.0"?>\n<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">'
           '<public publicId="-//T//DTD R//EN" uri="d.dtd"/></catalog>\n')
XI = (DECL + '<r xmlns:xi="http://www.w3.org/2001/XInclude"><xi:include href="sub/part.xml"/></r>\n')
PART = DECL + "<p>x</p>\n"
LIB = r".*"  # the library's own diagnostics come first


CASES = [
    Q("valid parse of a valid document", ["--valid", "--noout", "v.xml"], files=DOCS),
    Q("valid parse of an invalid document", ["--valid", "--noout", "i.xml"], files=DOCS,
      stderr=Match(LIB + "No declaration for element b\n.*"), status=3),
    Q("valid parse of a document without DTD fails", ["--valid", "--noout", "a.xml"], files=DOCS,
      stderr=Match(LIB + "no DTD found.*"), status=3),
    Q("valid parse whose DTD cannot be loaded fails", ["--valid", "--noout", "m.xml"],
      files={"m.xml": DECL + '<!DOCTYPE r SYSTEM "gone.dtd">\n<r/>\n'},
      stderr=Match(LIB + "no DTD found.*"), status=3),
    Q("postvalid writes first, then reports", ["--postvalid", "i.xml"], files=DOCS,
      stdout=INVALID, stderr=Match(LIB + "Document i.xml does not validate\n"), status=3),
    Q("postvalid of a valid document", ["--postvalid", "--noout", "v.xml"], files=DOCS),
    Q("dtdvalid against a given DTD", ["--dtdvalid", "d.dtd", "--noout", "a.xml", "i.xml"], files=DOCS,
      stderr=Match(LIB + "Document i.xml does not validate against d.dtd\n"), status=3),
    Q("dtdvalid with a DTD that cannot be parsed", ["--dtdvalid", "gone.dtd", "--noout", "a.xml"], files=DOCS,
      stderr=Match(LIB + "Could not parse DTD gone.dtd\n"), status=2),
    Q("dtdvalidfpi through a catalog", ["--dtdvalidfpi", "-//T//DTD R//EN", "--noout", "a.xml", "i.xml"],
      files=dict(DOCS, **{"cat.xml": CATALOG}), env={"XML_CATALOG_FILES": "{tmp}/cat.xml"},
      stderr=Match(LIB + "Document i.xml does not validate against -//T//DTD R//EN\n"), status=3),
    Q("dtdvalidfpi unknown to the catalogs", ["--dtdvalidfpi", "-//T//DTD R//EN", "--noout", "a.xml"],
      files=DOCS, stderr="Could not parse DTD -//T//DTD R//EN\n", status=2),
    Q("dtdvalidfpi with the catalogs switched off", ["--nocatalogs", "--dtdvalidfpi", "-//T//DTD R//EN",
                                                       "--noout", "a.xml"],
      files=dict(DOCS, **{"cat.xml": CATALOG}), env={"XML_CATALOG_FILES": "{tmp}/cat.xml"},
      stderr="Could not parse DTD -//T//DTD R//EN\n", status=2),
    Q("dtdvalid wins over dtdvalidfpi", ["--dtdvalidfpi", "-//X//EN", "--dtdvalid", "d.dtd", "--noout",
                                          "a.xml"], files=DOCS),

    Q("relaxng valid and invalid", ["--relaxng", "s.rng", "--noout", "a.xml", "i.xml"], files=DOCS,
      stderr=Match("a.xml validates\n" + LIB + "i.xml fails to validate\n"), status=3),
    Q("relaxng quiet on success", ["--quiet", "--relaxng", "s.rng", "--noout", "a.xml"], files=DOCS),
    Q("relaxng that does not compile ends the run", ["--relaxng", "bad.rng", "a.xml"], files=DOCS,
      stderr=Match(LIB + "Relax-NG schema bad.rng failed to compile\n"), status=5),
    Q("schema valid and invalid", ["--schema", "s.xsd", "--noout", "i.xml", "a.xml"], files=DOCS,
      stderr=Match(LIB + "i.xml fails to validate\na.xml validates\n"), status=3),
    Q("schema that does not compile ends the run", ["--schema", "bad.xsd", "a.xml"], files=DOCS,
      stderr=Match(LIB + "WXS schema bad.xsd failed to compile\n"), status=5),
    Q("schema missing ends the run", ["--schema", "gone.xsd", "a.xml"], files=DOCS,
      stderr=Match(LIB + "WXS schema gone.xsd failed to compile\n"), status=5),
    Q("schema validation follows serialisation", ["--schema", "s.xsd", "i.xml"], files=DOCS, stdout=INVALID,
      stderr=Match(LIB + "i.xml fails to validate\n"), status=3),
    Q("relaxng validates the auto document", ["--relaxng", "info.rng", "--auto", "--noout"],
      files={"info.rng": '<element name="info" xmlns="http://relaxng.org/ns/structure/1.0"><text/></element>'},
      stderr="(null) validates\n"),

    Q("xinclude replaces the include", ["--xinclude", "x.xml"], files={"x.xml": XI, "sub/part.xml": PART},
      stdout=DECL + '<r xmlns:xi="http://www.w3.org/2001/XInclude"><p xml:base="sub/part.xml">x</p></r>\n'),
    Q("xinclude without base fix-up", ["--nofixup-base-uris", "x.xml"], files={"x.xml": XI, "sub/part.xml": PART},
      stdout=DECL + '<r xmlns:xi="http://www.w3.org/2001/XInclude"><p>x</p></r>\n'),
    Q("xinclude failure sets status 1 and goes on", ["--xinclude", "x.xml"], files={"x.xml": XI},
      stdout=DECL + '<r xmlns:xi="http://www.w3.org/2001/XInclude"></r>\n',
      stderr=Match(LIB + "could not load sub/part.xml.*"), status=1),

    Q("strict namespace check", ["--strict-namespace", "--noout", "n.xml"],
      files={"n.xml": DECL + "<p:r/>\n"}, stderr=Match(LIB + "Namespace prefix p on r is not defined.*"),
      status=4),
    Q("namespace errors pass without the strict check", ["--noout", "n.xml"],
      files={"n.xml": DECL + "<p:r/>\n"}, stderr=Match(LIB + "Namespace prefix p on r is not defined.*")),
]
