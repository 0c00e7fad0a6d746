"""File input: external entities with -x and -p, Windows code pages with -w,
and the amplification limits on an entity-expansion attack."""
from harness import Case, ABSENT, posix_only

P = "ferrow"

DOC = '<?xml version="1.0"?>\n<!DOCTYPE d [<!ENTITY e SYSTEM "sub/e.xml">]>\n<d>&e;</d>\n'
ENTITY_FILES = {"dir/doc.xml": DOC, "dir/sub/e.xml": "<i>in entity</i>"}
EXT_DTD = {"dir/p.xml": '<!DOCTYPE d SYSTEM "d.dtd"><d>&x;</d>', "dir/d.dtd": '<!ENTITY x "from dtd">'}


def laughs(levels):
    ents = ['<!ENTITY l0 "lol">'] + ['<!ENTITY l%d "%s">' % (i, ("&l%d;" % (i - 1)) * 10)
                                     for i in range(1, levels + 1)]
    return "<!DOCTYPE d [\n" + "\n".join(ents) + "\n]>\n<d>&l%d;</d>\n" % levels


def encoded(name, body):
    return b'<?xml version="1.0" encoding="' + name.encode() + b'"?><a>' + body + b"</a>"


def declined(name):
    return Case("-w declines " + name, P, ["-w", "e.xml"], files={"e.xml": encoded(name, b"x")},
                stdout="e.xml:1:30: unknown encoding\n", status=2)


CASES = [
    # external entities, relative to the including document
    Case("-x loads an entity relative to the document", P, ["-x", "-d", "out", "dir/doc.xml"],
         files=ENTITY_FILES, setup=["mkdir out"], expect_files={"out/doc.xml": "<d><i>in entity</i></d>"}),
    Case("-x streamed loads it too", P, ["-x", "-r", "-g", "4", "-d", "out", "dir/doc.xml"],
         files=ENTITY_FILES, setup=["mkdir out"], expect_files={"out/doc.xml": "<d><i>in entity</i></d>"}),
    Case("without -x the entity is skipped", P, ["-d", "out", "dir/doc.xml"],
         files=ENTITY_FILES, setup=["mkdir out"], expect_files={"out/doc.xml": "<d></d>"}),
    Case("-x with an absolute system id", P, ["-x", "-d", "out", "doc.xml"],
         files={"doc.xml": '<!DOCTYPE d [<!ENTITY e SYSTEM "{tmp}/abs.xml">]><d>&e;</d>', "abs.xml": "<abs/>"},
         setup=["mkdir out"], expect_files={"out/doc.xml": "<d><abs></abs></d>"}),
    Case("-x: error inside the entity names the entity", P, ["-x", "dir/doc.xml"],
         files={"dir/doc.xml": DOC, "dir/sub/e.xml": "<i>bad</j>"},
         stdout="dir/sub/e.xml:1:8: mismatched tag\ndir/doc.xml:3:3: error in processing external entity reference\n",
         status=2),
    Case("-x: missing entity", P, ["-x", "dir/doc.xml"], files={"dir/doc.xml": DOC},
         stdout="dir/doc.xml:3:3: error in processing external entity reference\n",
         stderr="dir/sub/e.xml: No such file or directory\n", status=2),
    Case("-x: entity that is a directory", P, ["-x", "dir/doc.xml"], files={"dir/doc.xml": DOC},
         setup=["mkdir -p dir/sub/e.xml"],
         stdout="dir/doc.xml:3:3: error in processing external entity reference\n",
         stderr="dir/sub/e.xml: not a regular file\n", status=2),
    Case("-x: entities nest relative to each other", P, ["-x", "-d", "out", "dir/doc.xml"],
         files={"dir/doc.xml": DOC,
                "dir/sub/e.xml": "<i>&f;</i>",
                "dir/f.xml": "wrong place",
                "dir/sub/f.xml": "<j/>"},
         setup=["mkdir out", "sed -i 's|<!ENTITY e|<!ENTITY f SYSTEM \"sub/f.xml\"><!ENTITY e|' dir/doc.xml"],
         expect_files={"out/doc.xml": "<d><i><j></j></i></d>"}),
    Case("-x -m: the entity's events carry its own uri", P, ["-x", "-m", "-d", "out", "dir/doc.xml"],
         files=ENTITY_FILES, setup=["mkdir out"], expect_files={"out/doc.xml": """<document>
<startdoctype name="d" uri="dir/doc.xml" byte="34" nbytes="1" line="2" col="12"/>
<entity name="e" system="sub/e.xml" uri="dir/doc.xml" byte="64" nbytes="0" line="2" col="42"/>
<enddoctype uri="dir/doc.xml" byte="66" nbytes="1" line="2" col="44"/>
<starttag name="d" uri="dir/doc.xml" byte="68" nbytes="3" line="3" col="0"/>
<starttag name="i" uri="dir/sub/e.xml" byte="0" nbytes="3" line="1" col="0"/>
<chars str="in entity" uri="dir/sub/e.xml" byte="3" nbytes="9" line="1" col="3"/>
<endtag name="i" uri="dir/sub/e.xml" byte="12" nbytes="4" line="1" col="12"/>
<endtag name="d" uri="dir/doc.xml" byte="74" nbytes="4" line="3" col="6"/>
</document>
"""}),
    Case("-x -c: the entity's text replaces the reference", P, ["-x", "-c", "-d", "out", "dir/doc.xml"],
         files=ENTITY_FILES, setup=["mkdir out"],
         expect_files={"out/doc.xml": DOC.replace("&e;", "<i>in entity</i>")}),
    Case("-p reads the external DTD", P, ["-p", "-d", "out", "dir/p.xml"], files=EXT_DTD, setup=["mkdir out"],
         expect_files={"out/p.xml": "<d>from dtd</d>"}),
    Case("-x alone does not read the DTD", P, ["-x", "-d", "out", "dir/p.xml"], files=EXT_DTD, setup=["mkdir out"],
         expect_files={"out/p.xml": "<d></d>"}),
    Case("-p with a missing DTD", P, ["-p", "dir/p.xml"], files={"dir/p.xml": EXT_DTD["dir/p.xml"]},
         stdout="dir/p.xml:1:26: error in processing external entity reference\n",
         stderr="dir/d.dtd: No such file or directory\n", status=2),
    # Windows code pages
    Case("-w windows-1252", P, ["-w", "-d", "out", "w.xml"], files={"w.xml": encoded("windows-1252", b"caf\xe9 \x80")},
         setup=["mkdir out"], expect_files={"out/w.xml": "<a>caf\u00e9 \u20ac</a>"}),
    Case("-w Windows-1252 in mixed case", P, ["-w", "-d", "out", "w.xml"],
         files={"w.xml": encoded("Windows-1252", b"\xe9")}, setup=["mkdir out"],
         expect_files={"out/w.xml": "<a>\u00e9</a>"}),
    Case("-w double-byte windows-932", P, ["-w", "-d", "out", "sj.xml"],
         files={"sj.xml": encoded("WINDOWS-932", b"\x82\xa0\x93\xfa")}, setup=["mkdir out"],
         expect_files={"out/sj.xml": "<a>\u3042\u65e5</a>"}),
    Case("-w: invalid byte of the code page", P, ["-w", "w.xml"], files={"w.xml": encoded("windows-1252", b"\x81")},
         stdout="w.xml:1:48: not well-formed (invalid token)\n", status=2,
         posix_only=posix_only("cp1252")),
    Case("-w: invalid two-byte sequence", P, ["-w", "sj.xml"], files={"sj.xml": encoded("windows-932", b"\x82\x20")},
         stdout="sj.xml:1:47: not well-formed (invalid token)\n", status=2),
    Case("-w with -e", P, ["-w", "-e", "windows-1251", "-d", "out", "c.xml"], files={"c.xml": b"<a>\xe4</a>"},
         setup=["mkdir out"], expect_files={"out/c.xml": "<a>\u0434</a>"}),
    Case("without -w windows-1252 is unknown", P, ["w.xml"], files={"w.xml": encoded("windows-1252", b"x")},
         stdout="w.xml:1:30: unknown encoding\n", status=2),
    declined("windows-"),
    declined("windows-0"),
    declined("windows-3"),
    declined("windows-99999"),
    declined("windows-12x"),
    declined("windows1252"),
    declined("windows-65001"),  # characters of up to four bytes
    declined("windows-54936"),
    declined("windows-037"),  # EBCDIC: the markup characters are not ASCII
    # amplification limits
    Case("default limits stop an entity-expansion attack", P, ["laughs.xml"], files={"laughs.xml": laughs(7)},
         stdout="laughs.xml:11:3: limit on input amplification factor (from DTD and entities) breached\n",
         status=2),
    Case("-a raises the tolerated factor", P, ["-a", "1e9", "laughs.xml"], files={"laughs.xml": laughs(7)}),
    Case("-b raises the activation threshold", P, ["-b", "100000000", "laughs.xml"], files={"laughs.xml": laughs(7)}),
    Case("-b lowers the activation threshold", P, ["-b", "100000", "laughs.xml"], files={"laughs.xml": laughs(5)},
         stdout="laughs.xml:9:3: limit on input amplification factor (from DTD and entities) breached\n",
         status=2),
    Case("small expansions are fine by default", P, ["laughs.xml"], files={"laughs.xml": laughs(5)}),
]
