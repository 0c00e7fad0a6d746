"""Lookups against the independent OASIS catalog fixtures of xmlresolver/,
one case per row of xmlresolver/cases.tsv."""
import csv
import os

from harness import Case, file_uri
from _ambrel import ENV

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "xmlresolver")

# URI rows whose identifier a rewriteSystem entry matches as well: the
# command-line query tries the system identifier first and answers there
# (with the rewritten system identifier).
FOUND_AS_SYSTEM = {
    "rewrite-uri": "https://example.com/path2/sample/sample.rng",
    "simple-rewrite-uri": "file:///tmp/local/docs/document.xml",
}


def answer(expected, direct):
    """A relative answer resolves against the catalog's base: its path when
    the catalog file is named directly, a file URI through nextCatalog."""
    if expected == "-" or ":" in expected:
        return expected
    return "{here}/xmlresolver/" + expected if direct else file_uri("{here}/xmlresolver/" + expected)


def quoted(text):
    return '"%s"' % text


def wrapper(catalogs):
    entries = "".join('  <nextCatalog catalog="%s"/>\n' % file_uri("{here}/xmlresolver/" + c) for c in catalogs)
    return ('<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">\n%s</catalog>\n' % entries)


def case_of(row):
    name = row["id"]
    catalogs = row["catalogs"].split()
    files = {}
    if len(catalogs) == 1:
        cat = "{here}/xmlresolver/" + catalogs[0]
    else:
        cat = "wrapper.xml"
        files["wrapper.xml"] = wrapper(catalogs)
    skip = None
    if row["how_to_run"].startswith("not applicable"):
        skip = "libxml2 has no suffix entries"
    want = answer(row["expected"], len(catalogs) == 1)
    pub, sysid = row["public_id"], row["system_id_or_uri"]
    kind = row["kind"]
    if kind == "public" and sysid:
        # both identifiers: only the shell's full resolver takes them
        out = "> %s\n> " % (want if want != "-" else "Resolver failed to find an answer")
        return Case(name, "ambrel", ["--shell", cat], env=ENV, files=files, skip=skip,
                    stdin="resolve %s %s\n" % (quoted(pub), quoted(sysid)), stdout=out)
    if kind == "public":
        out = "> %s\n> " % (want if want != "-" else "No entry for PUBLIC " + pub)
        return Case(name, "ambrel", ["--shell", cat], env=ENV, files=files, skip=skip,
                    stdin="public %s\n" % quoted(pub), stdout=out)
    if kind == "system":
        # the shell, as the command-line query would go on with a URI lookup
        out = "> %s\n> " % (want if want != "-" else "No entry for SYSTEM " + sysid)
        return Case(name, "ambrel", ["--shell", cat], env=ENV, files=files, skip=skip,
                    stdin="system %s\n" % sysid, stdout=out)
    # URIs through the command-line query: system identifier first, then URI
    if name in FOUND_AS_SYSTEM:
        out, status = FOUND_AS_SYSTEM[name] + "\n", 0
    elif want == "-":
        out, status = "No entry for SYSTEM %s\nNo entry for URI %s\n" % (sysid, sysid), 4
    else:
        out, status = "No entry for SYSTEM %s\n%s\n" % (sysid, want), 0
    return Case(name, "ambrel", [cat, sysid], env=ENV, files=files, skip=skip,
                stdout=out, status=status)


with open(os.path.join(FIXTURES, "cases.tsv"), newline="") as f:
    CASES = [case_of(row) for row in csv.DictReader(f, delimiter="\t")]
