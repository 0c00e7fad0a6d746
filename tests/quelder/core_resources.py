"""Search directories (--path), the load trace, the memory limit, catalogs
from the environment, and the repeat passes."""
from _core import Q, DECL, THREE, DTD
from harness import Match

SUBDTD = DECL + '<!DOCTYPE r SYSTEM "sub/doc.dtd">\n<r><a>1</a></r>\n'
ENT = DECL + '<!DOCTYPE r SYSTEM "e.dtd">\n<r>&ext;</r>\n'
ENTS = {"e.xml": ENT, "e.dtd": '<!ELEMENT r (#PCDATA)>\n<!ENTITY ext SYSTEM "ext.txt">\n', "ext.txt": "hello"}
BIG = DECL + "<r>" + "<a>some text here</a>" * 2000 + "</r>\n"
LIB = r".*"

CASES = [
    Q("missing DTD found in a search directory", ["--path", "dtds", "--load-trace", "--valid", "--noout",
                                                  "p.xml"],
      files={"p.xml": SUBDTD, "dtds/doc.dtd": DTD}, stderr='Loaded URL="dtds/doc.dtd" ID="(null)"\n'),
    Q("search directories tried in order", ["--path", "none;dtds  other", "--load-trace", "--valid",
                                            "--noout", "p.xml"],
      files={"p.xml": SUBDTD, "dtds/doc.dtd": DTD, "other/doc.dtd": "<!ELEMENT nothing EMPTY>"},
      stderr='Loaded URL="dtds/doc.dtd" ID="(null)"\n'),
    Q("several --path options add up", ["--path", "x", "--path", ";dtds;", "--valid", "--noout", "p.xml"],
      files={"p.xml": SUBDTD, "dtds/doc.dtd": DTD}),
    Q("without --path the missing DTD is not found", ["--valid", "--noout", "p.xml"],
      files={"p.xml": SUBDTD, "dtds/doc.dtd": DTD}, stderr=Match(LIB + 'failed to load "sub/doc.dtd".*'),
      status=3),
    Q("load trace names each resource with its public id",
      ["--load-trace", "--noent", "--loaddtd", "--noout", "e.xml"],
      files=dict(ENTS, **{"e.xml": DECL + '<!DOCTYPE r PUBLIC "-//T//E" "e.dtd">\n<r>&ext;</r>\n'}),
      stderr='Loaded URL="e.dtd" ID="-//T//E"\nLoaded URL="ext.txt" ID="(null)"\n'),
    Q("entities load through the loader", ["--noent", "--loaddtd", "e.xml"], files=ENTS,
      stdout=DECL + '<!DOCTYPE r SYSTEM "e.dtd">\n<r>hello</r>\n'),
    Q("xinclude targets go through the loader", ["--xinclude", "--load-trace", "--path", "parts", "x.xml"],
      files={"x.xml": DECL + '<r xmlns:xi="http://www.w3.org/2001/XInclude"><xi:include href="p.xml"/></r>\n',
             "parts/p.xml": "<p/>"},
      stdout=DECL + '<r xmlns:xi="http://www.w3.org/2001/XInclude"><p xml:base="parts/p.xml"/></r>\n',
      stderr='Loaded URL="parts/p.xml" ID="(null)"\n'),
    Q("schema includes go through the loader", ["--schema", "s.xsd", "--load-trace", "--noout", "a.xml"],
      files={"a.xml": "<r/>", "s.xsd": "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
             "<xs:include schemaLocation='inc.xsd'/></xs:schema>",
             "inc.xsd": "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r'/>"
             "</xs:schema>"},
      stderr=Match(r'(Loaded URL="s\.xsd" ID="\(null\)"\n)?Loaded URL="inc\.xsd" ID="\(null\)"\na\.xml validates\n')),
    Q("too many search directories", ["--path", " ".join("d%d" % i for i in range(65)), "--noout", "a.xml"],
      files={"a.xml": THREE}, stderr="MAX_PATHS reached: too many paths\n", status=1),

    Q("memory limit refuses a large document", ["--maxmem", "20000", "--noout", "big.xml"],
      files={"big.xml": BIG}, stderr=Match(LIB + r"Maximum memory exceeded \(20000 bytes\)\n"), status=9),
    # an allocation refused while the library fails to read a catalog file
    # loses the library's error texts; the sanitizer build's suppressions
    # name that leak, on stacks unwound through the library
    Q("memory limit hit while a missing catalog is read", ["--xinclude", "--maxmem", "18000", "in.xml"],
      env={"XML_CATALOG_FILES": "{tmp}/missing-catalog.xml",
           "ASAN_OPTIONS": "detect_leaks=1:fast_unwind_on_malloc=0"},
      files={"in.xml": '<?xml version="1.0"?>\n<!DOCTYPE r [<!ENTITY e "ent">]>\n'
                       '<r xmlns:xi="http://www.w3.org/2001/XInclude" a="1"><a>&e;</a><xi:include href="b.xml"/>'
                       '<xi:include href="t.txt" parse="text"/><xi:include href="missing.xml"><xi:fallback><f/>'
                       '</xi:fallback></xi:include></r>\n',
             "b.xml": "<b><d>x</d></b>\n", "t.txt": "text\n"},
      stdout=None, stderr=Match(r"(?!.*LeakSanitizer).*Maximum memory exceeded \(18000 bytes\)\n"), status=1),
    Q("memory limit large enough", ["--maxmem", "50000000", "--noout", "big.xml"], files={"big.xml": BIG}),
    Q("memory limit does not change the output", ["--maxmem", "2147483647", "a.xml"], files={"a.xml": THREE},
      stdout=THREE),

    Q("catalogs switch without SGML_CATALOG_FILES", ["--catalogs", "--noout", "a.xml"], files={"a.xml": THREE},
      stderr="Variable $SGML_CATALOG_FILES not set\n"),
    Q("XML catalogs from SGML_CATALOG_FILES", ["--catalogs", "--valid", "--noout", "c.xml"],
      env={"SGML_CATALOG_FILES": "{tmp}/cat.xml"},
      files={"c.xml": DECL + '<!DOCTYPE r PUBLIC "-//T//R" "nowhere.dtd">\n<r><a/></r>\n', "d.dtd": DTD,
             "cat.xml": '<?xml version="1.0"?>\n<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">'
                        '<public publicId="-//T//R" uri="d.dtd"/></catalog>\n'}),
    Q("nocatalogs wins over catalogs", ["--catalogs", "--nocatalogs", "--noout", "a.xml"],
      files={"a.xml": THREE}),

    # every pass of a repeated push parse resolves relative names from the file
    Q("repeated push passes keep the file's base", ["--push", "--repeat", "--valid", "--noout", "sub/v.xml"],
      files={"sub/v.xml": DECL + '<!DOCTYPE r SYSTEM "d.dtd">\n<r><a>1</a></r>\n', "sub/d.dtd": DTD}),
    Q("repeated passes all report", ["--repeat", "--postvalid", "--noout", "i.xml"],
      files={"i.xml": DECL + '<!DOCTYPE r [<!ELEMENT r EMPTY>]>\n<r>x</r>\n'},
      stderr=Match(r"(.*?Document i\.xml does not validate\n){100}"), status=3),
    Q("timing of the repeated passes", ["--repeat", "--repeat", "--timing", "--noout", "a.xml"],
      files={"a.xml": THREE}, stderr=Match(r"1000 iterations took \d+ ms\n")),
    Q("stream passes have no iteration timing", ["--stream", "--repeat", "--timing", "a.xml"],
      files={"a.xml": THREE}),
]
