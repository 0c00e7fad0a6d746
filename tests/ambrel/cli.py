"""Command line of ambrel: usage, refusals, and queries against small catalogs."""
from harness import Case, Contains
from _ambrel import ENV, USAGE, catalog

A = "ambrel"
U = USAGE % A

CAT = """<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <system systemId="http://example.org/a.dtd" uri="file:///local/a.dtd"/>
  <public publicId="-//Example//DTD Formal 1.0//EN" uri="file:///local/formal.dtd"/>
  <public publicId="-//NoBlanks//EN" uri="file:///local/noblanks.dtd"/>
  <uri name="urn:example:schema" uri="file:///local/schema.xsd"/>
  <system systemId="--noout" uri="file:///local/noout.dtd"/>
</catalog>
"""
FILES = {"cat.xml": CAT}


def q(name, args, stdout, status=0, **kw):
    return Case(name, A, args, env=ENV, files=FILES, stdout=stdout, status=status, **kw)


def refused(name, args, message, files=None, expect_files=None):
    return Case(name, A, args, env=ENV, files=files, expect_files=expect_files,
                stdout=U, stderr=message, status=1)


MISSING = "Missing arguments for option\n"
NO_ENTRY = "No catalog entry specified to remove from\n"

CASES = [
    Case("no arguments print the usage", A, [], env=ENV, stdout=U, status=1),
    refused("unknown option", ["--frobnicate", "cat.xml"], "Unknown option --frobnicate\n"),
    refused("three dashes are no option form", ["---noout", "cat.xml"], "Unknown option ---noout\n"),
    refused("the short verbose form takes one dash only", ["--v", "cat.xml"], "Unknown option --v\n"),
    # every edit must carry all its values, wherever it stands; only an XML
    # --add at the very end may lack its last one, and is made without it
    # (here on no catalog at all, so it fails as an add)
    Case("add without its third value at the end", A, ["--add", "system", "http://a"], env=ENV,
         stdout="add command failed\n" + catalog(), status=3),
    refused("add without its two last values", ["--add", "system"], MISSING),
    refused("add without values", ["--noout", "--add"], MISSING),
    refused("sgml add without its entry", ["--sgml", "--add", "f.cat"], MISSING),
    refused("add after the catalog file checked before any edit",
            ["--noout", "--add", "system", "http://a", "file:///a", "cat.xml", "--add", "system"],
            MISSING, files=FILES, expect_files=FILES),
    refused("del without a value", ["--del"], NO_ENTRY),
    refused("sgml del without its entry", ["--sgml", "--del", "f.cat"], NO_ENTRY),
    # past the catalog file a missing value is a missing argument, for --del too
    refused("del after the catalog file checked before any edit",
            ["--noout", "--del", "http://example.org/a.dtd", "cat.xml", "--del"],
            MISSING, files=FILES, expect_files=FILES),
    refused("sgml del after the catalog file checked before any edit",
            ["--sgml", "--noout", "--del", "f.cat", "e", "cat.xml", "--del", "f.cat"],
            MISSING, files=FILES, expect_files=FILES),

    q("system identifier found", ["cat.xml", "http://example.org/a.dtd"], "file:///local/a.dtd\n"),
    q("formal public identifier with blanks is looked up as public",
      ["cat.xml", "-//Example//DTD Formal 1.0//EN"], "file:///local/formal.dtd\n"),
    q("public identifier not found", ["cat.xml", "-//Nobody//DTD None//EN"],
      "No entry for PUBLIC -//Nobody//DTD None//EN\n", 4),
    # without blanks it parses as a URI reference and goes the system way
    q("public identifier without blanks is a URI reference", ["cat.xml", "-//NoBlanks//EN"],
      "No entry for SYSTEM -//NoBlanks//EN\nNo entry for URI -//NoBlanks//EN\n", 4),
    q("URN found as a URI after the system lookup", ["cat.xml", "urn:example:schema"],
      "No entry for SYSTEM urn:example:schema\nfile:///local/schema.xsd\n"),
    q("URN found nowhere", ["cat.xml", "urn:example:other"],
      "No entry for SYSTEM urn:example:other\nNo entry for URI urn:example:other\n", 4),
    q("a miss anywhere sets the status", ["cat.xml", "urn:example:other", "http://example.org/a.dtd"],
      "No entry for SYSTEM urn:example:other\nNo entry for URI urn:example:other\n"
      "file:///local/a.dtd\n", 4),
    q("options after the catalog file are identifiers", ["cat.xml", "--noout"],
      "file:///local/noout.dtd\n"),
    q("single-dash options", ["-noout", "cat.xml", "http://example.org/a.dtd"], "file:///local/a.dtd\n"),
    # a lone "-" ends the options; the catalog file is the next word
    q("lone dash before the catalog file", ["-", "cat.xml", "http://example.org/a.dtd"],
      "file:///local/a.dtd\n"),
    q("no catalog file means no queries", ["--noout"], ""),
    Case("empty catalog word is the default catalog", A, ["", "http://example.org/a.dtd"],
         env=dict(ENV, XML_CATALOG_FILES="{tmp}/cat.xml"), files=FILES, stdout="file:///local/a.dtd\n"),
    Case("verbose shows the library's trace", A, ["-v", "cat.xml", "http://example.org/a.dtd"],
         env=ENV, files=FILES, stdout="file:///local/a.dtd\n", stderr=Contains("Parsing catalog cat.xml")),
    Case("query results on a full device fail", A, ["cat.xml", "http://example.org/a.dtd"],
         env=ENV, files=FILES, stdout_to="/dev/full",
         stderr="could not write to standard output\n", status=2),
]
