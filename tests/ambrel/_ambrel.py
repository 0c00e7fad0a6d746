"""Shared pieces of the ambrel tables."""

# Every case names its catalogs: the machine's never take part.
ENV = {"XML_CATALOG_FILES": "{tmp}/no-default-catalog.xml",
       "SGML_CATALOG_FILES": "{tmp}/no-default-sgml-catalog"}

HEAD = ('<?xml version="1.0"?>\n'
        '<!DOCTYPE catalog PUBLIC "-//OASIS//DTD Entity Resolution XML Catalog V1.0//EN" '
        '"http://www.oasis-open.org/committees/entity/release/1.0/catalog.dtd">\n')
NS = "urn:oasis:names:tc:entity:xmlns:xml:catalog"


def catalog(*entries):
    """The library's dump of an XML catalog holding the given entry lines."""
    if not entries:
        return HEAD + '<catalog xmlns="%s"/>\n' % NS
    return HEAD + '<catalog xmlns="%s">\n' % NS + "".join("  %s\n" % e for e in entries) + "</catalog>\n"


USAGE = """Usage : {bin}/%s [options] catalogfile entities...
\tParse the catalog file (void specification possibly expressed as ""
\tappoints the default system one) and query it for the entities
\t--sgml : handle SGML Super catalogs for --add and --del
\t--shell : run a shell allowing interactive queries
\t--create : create a new catalog
\t--add 'type' 'orig' 'replace' : add an XML entry
\t--add 'entry' : add an SGML entry
\t--del 'values' : remove values
\t--noout: avoid dumping the result on stdout
\t         used with --add or --del, it saves the catalog changes
\t         and with --sgml it automatically updates the super catalog
\t--no-super-update: do not update the SGML super catalog
\t-v --verbose : provide debug information
"""

HELP = """Commands available:
\tpublic PublicID: make a PUBLIC identifier lookup
\tsystem SystemID: make a SYSTEM identifier lookup
\tresolve PublicID SystemID: do a full resolver lookup
\tadd 'type' 'orig' 'replace' : add an entry
\tdel 'values' : remove values
\tdump: print the current catalog state
\tdebug: increase the verbosity level
\tquiet: decrease the verbosity level
\texit:  quit the shell
"""


def sorted_lines(expected):
    """A file check: the same lines as `expected`, in any order (the library
    writes SGML catalogs in hash order)."""
    want = sorted(expected.splitlines())

    def check(data):
        got = sorted(data.decode().splitlines())
        return None if got == want else "lines %r, expected %r" % (got, want)
    return check
