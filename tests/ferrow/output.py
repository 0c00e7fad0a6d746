"""Output files of -d: canonical XML, copies and meta-XML traces compared in
full, and the failures around them (the output removed, the input kept)."""
import random

from harness import Case, ABSENT, EXISTS, posix_only, pv
from _ferrow import GOOD, BAD

P = "ferrow"
OUT = ["mkdir out"]

DOC = ("<?xml version='1.0'?>\n<!-- note -->\n<a b=\"2\" a='1' c='t&#9;l&#10;&lt;&quot;' d='t\tl\n'>x &amp; y\r\n"
       "<![CDATA[<raw>]]><e/><?pi some data?></a>\n")
DOC_CANON = ('<a a="1" b="2" c="t&#9;l&#10;&lt;&quot;" d="t l ">x &amp; y&#10;&lt;raw&gt;<e></e>'
             '<?pi some data?></a>')

NOTES = ("<!DOCTYPE d [\n<!NOTATION b SYSTEM 'b.exe'>\n<!NOTATION a PUBLIC \"it's\" 'a.exe'>\n"
         "<!NOTATION c PUBLIC 'pub'>\n<!ENTITY u SYSTEM 'u.bin' NDATA a>\n<!ENTITY i 'int&#38;#60;'>\n"
         "<!ENTITY ex PUBLIC 'p' 'ex.xml'>\n<!ATTLIST d id ID #IMPLIED k CDATA 'def'>\n]>\n"
         "<d id='x'>&i;<![CDATA[<x>]]><!--c--></d>")
NOTES_CANON = '<d id="x" k="def">int&lt;&lt;x&gt;</d>'
NOTES_N = ("<!DOCTYPE d [\n<!NOTATION a PUBLIC \"it's\" 'a.exe'>\n<!NOTATION b SYSTEM 'b.exe'>\n"
           "<!NOTATION c PUBLIC 'pub'>\n]>\n" + NOTES_CANON)
NOTES_META = """<document>
<startdoctype name="d" uri="n.xml" byte="12" nbytes="1" line="1" col="12"/>
<notation name="b" system="b.exe" uri="n.xml" byte="34" nbytes="0" line="2" col="20"/>
<notation name="a" public="it's" system="a.exe" uri="n.xml" byte="70" nbytes="0" line="3" col="27"/>
<notation name="c" public="pub" uri="n.xml" byte="104" nbytes="0" line="4" col="25"/>
<entity name="u" system="u.bin" notation="a" uri="n.xml" byte="138" nbytes="0" line="5" col="32"/>
<entity name="i" uri="n.xml" byte="152" nbytes="0" line="6" col="11">int&amp;#60;</entity/>
<entity name="ex" public="p" system="ex.xml" uri="n.xml" byte="199" nbytes="0" line="7" col="31"/>
<enddoctype uri="n.xml" byte="244" nbytes="1" line="9" col="1"/>
<starttag name="d" uri="n.xml" byte="246" nbytes="10" line="10" col="0">
<attribute name="id" value="x" id="yes"/>
<attribute name="k" value="def" defaulted="yes"/>
</starttag>
<chars str="int" uri="n.xml" byte="256" nbytes="3" line="10" col="10"/>
<chars str="&lt;" uri="n.xml" byte="256" nbytes="3" line="10" col="10"/>
<startcdata uri="n.xml" byte="259" nbytes="9" line="10" col="13"/>
<chars str="&lt;x&gt;" uri="n.xml" byte="268" nbytes="3" line="10" col="22"/>
<endcdata uri="n.xml" byte="271" nbytes="3" line="10" col="25"/>
<comment data="c" uri="n.xml" byte="274" nbytes="8" line="10" col="28"/>
<endtag name="d" uri="n.xml" byte="282" nbytes="4" line="10" col="36"/>
</document>
"""

NS = '<r xmlns="u" xmlns:v="v" v:z="1" y="2" v:a="3"><v:c/></r>'
NS_CANON = ('<n1:r xmlns:n1="u" y="2" n2:a="3" xmlns:n2="v" n3:z="1" xmlns:n3="v">'
            '<n1:c xmlns:n1="v"></n1:c></n1:r>')
NS_META = """<document>
<startns ns="u"/>
<startns prefix="v" ns="v"/>
<starttag name="u\x01r" uri="ns.xml" byte="0" nbytes="47" line="1" col="0">
<attribute name="v\x01z" value="1"/>
<attribute name="y" value="2"/>
<attribute name="v\x01a" value="3"/>
</starttag>
<starttag name="v\x01c" uri="ns.xml" byte="47" nbytes="6" line="1" col="47"/>
<endtag name="v\x01c" uri="ns.xml" byte="53" nbytes="0" line="1" col="53"/>
<endtag name="u\x01r" uri="ns.xml" byte="53" nbytes="4" line="1" col="53"/>
<endns prefix="v"/>
<endns/>
</document>
"""

SMALL_META = """<document>
<starttag name="a" uri="s.xml" byte="0" nbytes="3" line="1" col="0"/>
<chars str="one" uri="s.xml" byte="3" nbytes="3" line="1" col="3"/>
<chars str="&#10;" uri="s.xml" byte="6" nbytes="1" line="1" col="6"/>
<chars str="two" uri="s.xml" byte="7" nbytes="3" line="2" col="0"/>
<starttag name="e" uri="s.xml" byte="10" nbytes="4" line="2" col="3"/>
<endtag name="e" uri="s.xml" byte="14" nbytes="0" line="2" col="7"/>
<endtag name="a" uri="s.xml" byte="14" nbytes="4" line="2" col="7"/>
</document>
"""


# How canonical form spells out text and attribute values.
CANON_ESCAPES = {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "\t": "&#9;", "\n": "&#10;", "\r": "&#13;"}


def canon_escape(text):
    return "".join(CANON_ESCAPES.get(c, c) for c in text)


def generated(seed=5):
    """A document of about 1.5 MB whose names, values, texts and instructions
    run from one byte to far beyond the writers' block, so that every piece
    meets a block boundary somewhere; and its canonical form.  The copy is
    the document itself."""
    rng = random.Random(seed)
    chars = "ab é&<>\"'\t\n"
    in_text = {"&": "&amp;", "<": "&lt;"}
    in_value = {"&": "&amp;", "<": "&lt;", '"': "&quot;", "\t": "&#9;", "\n": "&#10;"}

    def length():
        return rng.choice([rng.randint(1, 20), rng.randint(100, 400), rng.randint(1, 3000), 300000])

    def name(n):
        return "n" + "".join(rng.choice("abcxyz.-_9") for _ in range(n - 1))

    def piece():
        return "".join(rng.choice(chars) for _ in range(length() if rng.random() < 0.05 else rng.randint(0, 30)))

    doc, canon = ["<?xml version='1.0' encoding='UTF-8'?>\n<root>"], ["<root>"]
    while sum(map(len, doc)) < 1500000:
        kind = rng.random()
        if kind < 0.4:
            tag = name(rng.choice([1, 5, 30, 255, 256, 257, 390, 1000]))
            atts = {}
            for _ in range(rng.randint(0, 5)):
                atts[name(rng.choice([1, 3, 300]))] = piece()
            doc.append("<" + tag + "".join(' %s="%s"' % (k, "".join(in_value.get(c, c) for c in v))
                                           for k, v in atts.items()))
            canon.append("<" + tag + "".join(' %s="%s"' % (k, canon_escape(atts[k])) for k in sorted(atts)) + ">")
            text = piece()
            doc.append(">" + "".join(in_text.get(c, c) for c in text) + "</" + tag + ">")
            canon.append(canon_escape(text) + "</" + tag + ">")
        elif kind < 0.6:
            # the parser drops the blanks that open the data
            target, data = name(rng.choice([2, 300])), "p" + "".join(rng.choice("pq r") for _ in range(length()))
            doc.append("<?%s %s?>" % (target, data))
            canon.append("<?%s %s?>" % (target, data))
        elif kind < 0.7:
            doc.append("<!--" + "c" * length() + "-->")
        else:
            text = piece()
            doc.append("".join(in_text.get(c, c) for c in text))
            canon.append(canon_escape(text))
    doc.append("</root>\n")
    canon.append("</root>")
    return "".join(doc).encode(), "".join(canon).encode()


GEN_DOC, GEN_CANON = generated()


def long_value_meta():
    """An attribute value far longer than the writers' block, full of
    escapes, and its meta trace."""
    rng = random.Random(9)
    value = "".join(rng.choice("ab &<>\"\t\n") for _ in range(400000))
    refs = {"&": "&amp;", "<": "&lt;", '"': "&quot;", "\t": "&#9;", "\n": "&#10;"}
    tag = '<a v="%s"/>' % "".join(refs.get(c, c) for c in value)
    n = len(tag)
    meta = ('<document>\n<starttag name="a" uri="v.xml" byte="0" nbytes="%d" line="1" col="0">\n'
            '<attribute name="v" value="%s"/>\n</starttag>\n'
            '<endtag name="a" uri="v.xml" byte="%d" nbytes="0" line="1" col="%d"/>\n</document>\n'
            % (n, canon_escape(value), n, n))
    return tag, meta


LONG_VALUE, LONG_VALUE_META = long_value_meta()


def out(name, args, files, expect, **kw):
    return Case(name, P, args, files=files, setup=kw.pop("setup", OUT), expect_files=expect, **kw)


CASES = [
    # canonical
    out("canonical: sorted attributes, escapes, empty element, PI", ["-d", "out", "doc.xml"],
        {"doc.xml": DOC}, {"out/doc.xml": DOC_CANON}),
    out("canonical, streamed in tiny reads", ["-r", "-g", "5", "-d", "out", "doc.xml"],
        {"doc.xml": DOC}, {"out/doc.xml": DOC_CANON}),
    out("canonical: entities expanded, no DOCTYPE without -N", ["-d", "out", "n.xml"],
        {"n.xml": NOTES}, {"out/n.xml": NOTES_CANON}),
    out("canonical -N: sorted notations before the root", ["-N", "-d", "out", "n.xml"],
        {"n.xml": NOTES}, {"out/n.xml": NOTES_N}),
    out("canonical -N without notations writes no DOCTYPE", ["-N", "-d", "out", "a.xml"],
        {"a.xml": "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>"}, {"out/a.xml": "<a></a>"}),
    out("canonical -n: fresh prefixes, plain attributes first", ["-n", "-d", "out", "ns.xml"],
        {"ns.xml": NS}, {"out/ns.xml": NS_CANON}),
    out("canonical without -n keeps prefixed names", ["-d", "out", "ns.xml"], {"ns.xml": NS},
        {"out/ns.xml": '<r v:a="3" v:z="1" xmlns="u" xmlns:v="v" y="2"><v:c></v:c></r>'}),
    out("-n -c gives a plain copy", ["-n", "-c", "-d", "out", "ns.xml"], {"ns.xml": NS}, {"out/ns.xml": NS}),
    # an unbound prefix is an error only with namespace processing
    out("-n -c: the copy turns namespaces off", ["-n", "-c", "-d", "out", "p.xml"], {"p.xml": "<p:a/>"},
        {"out/p.xml": "<p:a/>"}),
    out("-c -n: a copy with namespace processing", ["-c", "-n", "-d", "out", "p.xml"], {"p.xml": "<p:a/>"},
        {"out/p.xml": ABSENT}, stdout="p.xml:1:0: unbound prefix\n", status=2),
    out("canonical of pieces of every size across the output block", ["-d", "out", "gen.xml"],
        {"gen.xml": GEN_DOC}, {"out/gen.xml": GEN_CANON}),
    # copy
    out("copy of pieces of every size across the output block", ["-c", "-d", "out", "gen.xml"],
        {"gen.xml": GEN_DOC}, {"out/gen.xml": GEN_DOC}),
    out("copy is byte for byte", ["-c", "-d", "out", "doc.xml"], {"doc.xml": DOC}, {"out/doc.xml": DOC}),
    out("copy keeps entity references and the DOCTYPE", ["-c", "-d", "out", "n.xml"], {"n.xml": NOTES},
        {"out/n.xml": NOTES}),
    # the text arrives in UTF-8 while the declaration is copied as it stands
    out("copy of a Latin-1 document", ["-c", "-d", "out", "l1.xml"],
        {"l1.xml": b"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>"},
        {"out/l1.xml": b"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xc3\xa9</a>"}),
    # meta
    out("meta: declarations, defaulted and ID attributes, CDATA, comment", ["-m", "-d", "out", "n.xml"],
        {"n.xml": NOTES}, {"out/n.xml": NOTES_META}),
    out("meta: a chars line per piece, an empty element", ["-m", "-d", "out", "s.xml"],
        {"s.xml": "<a>one\ntwo<e/></a>"}, {"out/s.xml": SMALL_META}),
    out("meta: a value far longer than the output block", ["-m", "-d", "out", "v.xml"],
        {"v.xml": LONG_VALUE}, {"out/v.xml": LONG_VALUE_META}),
    out("meta -n: namespace events and separated names", ["-m", "-n", "-d", "out", "ns.xml"],
        {"ns.xml": NS}, {"out/ns.xml": NS_META}),
    out("meta for standard input has no uri", ["-m", "-d", "out"], {}, {"out/STDIN": """<document>
<starttag name="a" byte="0" nbytes="3" line="1" col="0"/>
<endtag name="a" byte="3" nbytes="4" line="1" col="3"/>
</document>
"""}, stdin="<a></a>"),
    # naming
    out("standard input goes to STDIN", ["-d", "out"], {}, {"out/STDIN": '<a b="2">text</a>'}, stdin=GOOD),
    out("output named after the input's last component", ["-d", "out", "in/sub/g.xml"],
        {"in/sub/g.xml": GOOD}, {"out/g.xml": '<a b="2">text</a>', "out/in": ABSENT}),
    out("-t -d writes no files", ["-t", "-d", "out", "g.xml"], {"g.xml": GOOD}, {"out/g.xml": ABSENT}),
    out("several inputs, one file each", ["-d", "out", "g.xml", "h.xml"], {"g.xml": GOOD, "h.xml": "<h/>"},
        {"out/g.xml": '<a b="2">text</a>', "out/h.xml": "<h></h>"}),
    out("an existing output is replaced", ["-d", "out", "g.xml"], {"g.xml": GOOD, "out/g.xml": "x" * 100},
        {"out/g.xml": '<a b="2">text</a>'}, setup=[]),
    # failures
    out("not well-formed input: output removed", ["-d", "out", "bad.xml"], {"bad.xml": BAD},
        {"out/bad.xml": ABSENT, "bad.xml": BAD}, stdout="bad.xml:3:2: mismatched tag\n", status=2),
    out("missing input: output removed", ["-d", "out", "gone.xml"], {},
        {"out/gone.xml": ABSENT}, stderr="gone.xml: No such file or directory\n", status=2),
    out("-k keeps the good outputs", ["-k", "-d", "out", "bad.xml", "g.xml"], {"bad.xml": BAD, "g.xml": GOOD},
        {"out/bad.xml": ABSENT, "out/g.xml": '<a b="2">text</a>'}, stdout="bad.xml:3:2: mismatched tag\n",
        status=2),
    out("missing output directory: nothing parsed", ["-d", "nodir", "bad.xml", "g.xml"],
        {"bad.xml": BAD, "g.xml": GOOD}, {"nodir": ABSENT},
        stderr="nodir/bad.xml: No such file or directory\n", status=3),
    out("missing output directory with -k", ["-k", "-d", "nodir", "bad.xml", "g.xml"],
        {"bad.xml": BAD, "g.xml": GOOD}, {},
        stderr="nodir/bad.xml: No such file or directory\nnodir/g.xml: No such file or directory\n", status=3),
    out("read-only output directory", ["-d", "ro", "g.xml"], {"g.xml": GOOD}, {"ro/g.xml": ABSENT},
        setup=["mkdir ro"], readonly=["ro"], stderr="ro/g.xml: Permission denied\n", status=3),
    out("failed input, output that cannot be removed", ["-d", "ro", "bad.xml"], {"bad.xml": BAD, "ro/bad.xml": "old"},
        {"ro/bad.xml": EXISTS, "bad.xml": BAD}, setup=[], readonly=["ro"], stdout="bad.xml:3:2: mismatched tag\n",
        stderr="ro/bad.xml: Permission denied\n", status=2),
    # writes beyond the file-size limit fail with the signal ignored
    Case("failed write of a regular output: removed", "/bin/sh",
         ["-c", "ulimit -f 0; trap '' XFSZ; exec {bin}/ferrow -d out g.xml"], files={"g.xml": GOOD}, setup=OUT,
         expect_files={"out/g.xml": ABSENT}, stderr="out/g.xml: " + pv("file_too_large") + "\n", status=3),
    out("output onto a full device", ["-d", "out", "g.xml"], {"g.xml": GOOD}, {"out/g.xml": EXISTS},
        setup=["mkdir out", "ln -s /dev/full out/g.xml"], stderr="out/g.xml: No space left on device\n",
        status=3),
    # the disk fills during the parse, long before the close
    out("large output onto a full device", ["-d", "out", "big.xml"],
        {"big.xml": "<a>" + "<b>text</b>\n" * 20000 + "</a>"}, {"out/big.xml": EXISTS},
        setup=["mkdir out", "ln -s /dev/full out/big.xml"], stderr="out/big.xml: No space left on device\n",
        status=3),
    out("full device, then -k goes on", ["-k", "-d", "out", "g.xml", "h.xml"], {"g.xml": GOOD, "h.xml": "<h/>"},
        {"out/g.xml": EXISTS, "out/h.xml": "<h></h>"},
        setup=["mkdir out", "ln -s /dev/full out/g.xml"], stderr="out/g.xml: No space left on device\n",
        status=3),
    out("last failure sets the status under -k", ["-k", "-d", "out", "g.xml", "bad.xml"],
        {"g.xml": GOOD, "bad.xml": BAD}, {"out/bad.xml": ABSENT},
        setup=["mkdir out", "ln -s /dev/full out/g.xml"], stdout="bad.xml:3:2: mismatched tag\n",
        stderr="out/g.xml: No space left on device\n", status=2),
    out("a FIFO as output is written to but not removed", ["-d", "out", "bad.xml"], {"bad.xml": BAD},
        {"out/bad.xml": EXISTS}, setup=["mkdir out", "mkfifo out/bad.xml", "(cat out/bad.xml >/dev/null 2>&1 &)"],
        stdout="bad.xml:3:2: mismatched tag\n", status=2),
    # the input is never overwritten
    out("-d . refuses to overwrite the input", ["-d", ".", "g.xml"], {"g.xml": GOOD}, {"g.xml": GOOD},
        setup=[], stderr="./g.xml: refusing to overwrite an input file\n", status=3),
    out("-d naming the input's directory", ["-k", "-d", "in", "in/g.xml", "h.xml"], {"in/g.xml": GOOD, "h.xml": "<h/>"},
        {"in/g.xml": GOOD, "in/h.xml": "<h></h>"}, setup=[],
        stderr="in/g.xml: refusing to overwrite an input file\n", status=3),
    out("output that is a hard link to the input", ["-d", "out", "g.xml"], {"g.xml": GOOD}, {"g.xml": GOOD},
        setup=["mkdir out", "ln g.xml out/g.xml"], stderr="out/g.xml: refusing to overwrite an input file\n",
        status=3),
    out("output that is a later input", ["-k", "-d", "out", "g.xml", "out/g.xml"],
        {"g.xml": GOOD, "out/g.xml": "<later/>"}, {"out/g.xml": "<later/>"}, setup=[],
        stderr="out/g.xml: refusing to overwrite an input file\nout/g.xml: refusing to overwrite an input file\n",
        status=3),
    Case("standard input redirected from its own output", "/bin/sh", ["-c", "{bin}/ferrow -d out < out/STDIN"],
         files={"out/STDIN": GOOD}, expect_files={"out/STDIN": GOOD},
         stderr="out/STDIN: refusing to overwrite an input file\n", status=3,
         posix_only=posix_only("stdin_identity")),
    out("two inputs with one output name", ["-k", "-d", "out", "a/g.xml", "b/g.xml"],
        {"a/g.xml": GOOD, "b/g.xml": "<b/>"}, {"out/g.xml": '<a b="2">text</a>'},
        stderr="out/g.xml: already written by this run, not overwritten\n", status=3),
    out("a removed output may be written again", ["-k", "-d", "out", "a/g.xml", "b/g.xml"],
        {"a/g.xml": BAD, "b/g.xml": "<b/>"}, {"out/g.xml": "<b></b>"}, stdout="a/g.xml:3:2: mismatched tag\n",
        status=2),
    out("base failure leaves no output", ["-b", "0", "-d", "out", "g.xml"], {"g.xml": GOOD},
        {"out/g.xml": ABSENT}, stderr="g.xml: out of memory", status=1),
]
