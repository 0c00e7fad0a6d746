"""Shared pieces of the quelder-core tables: a case that never sees the
machine's catalogs, and small documents."""
import os

from harness import Case

# every run gets an empty catalog list, so the system catalogs never matter
NO_CATALOGS = {"XML_CATALOG_FILES": ""}


def no_temporary(tmp):
    """A check: no temporary file of a save is left anywhere in the case."""
    left = [os.path.join(d, n) for d, _, names in os.walk(tmp) for n in names if n.endswith(".tmp")]
    return "left behind: %s" % left if left else None


def Q(name, args, env=None, **kw):
    e = dict(NO_CATALOGS)
    e.update(env or {})
    prog = kw.pop("prog", "quelder")
    argv0 = kw.pop("argv0", "quelder" if prog == "quelder" else None)
    return Case(name, prog, args, env=e, argv0=argv0, **kw)


DECL = '<?xml version="1.0"?>\n'
THREE = DECL + "<r><a>1</a><a>2</a><a>3</a></r>\n"
DTD = "<!ELEMENT r (a*)>\n<!ELEMENT a (#PCDATA)>\n"
VALID = DECL + '<!DOCTYPE r SYSTEM "d.dtd">\n<r><a>1</a></r>\n'
INVALID = DECL + '<!DOCTYPE r SYSTEM "d.dtd">\n<r><b/></r>\n'
RNG = ('<element name="r" xmlns="http://relaxng.org/ns/structure/1.0">'
       '<zeroOrMore><element name="a"><text/></element></zeroOrMore></element>\n')
XSD = ('<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:element name="r"><xs:complexType>'
       '<xs:sequence><xs:element name="a" type="xs:int" maxOccurs="unbounded"/></xs:sequence>'
       '</xs:complexType></xs:element></xs:schema>\n')
HTML = "<html><body><p>hi<br>there</body></html>"
HTML_DOCTYPE = ('<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN" '
                '"http://www.w3.org/TR/REC-html40/loose.dtd">\n')
