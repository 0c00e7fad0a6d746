"""quelder --shell: scripted sessions through standard input (navigation,
listings, dumps, search, namespaces, edits, validation, loading and saving,
line limits) and one session on a terminal for the prompt."""
import os
import stat

from harness import ABSENT, TTY, Case, Contains, Match, posix_only

ENV = {"XML_CATALOG_FILES": ""}

DOC = """<?xml version="1.0"?>
<!DOCTYPE a [<!ELEMENT a (b*)><!ELEMENT b (#PCDATA)><!ATTLIST b id CDATA #IMPLIED>]>
<a xmlns:q="urn:q"><!--note here--><b id="1">one</b><b>two<c/></b></a>
"""
NS_DOC = '<r xmlns="urn:d" xmlns:p="urn:p"><p:i>x</p:i><i/></r>\n'
RNG = ('<element name="r" xmlns="http://relaxng.org/ns/structure/1.0">'
       '<oneOrMore><element name="b"><text/></element></oneOrMore></element>\n')
# The document as the library writes it back.
SAVED = DOC.replace("<!DOCTYPE a [<!ELEMENT a (b*)><!ELEMENT b (#PCDATA)><!ATTLIST b id CDATA #IMPLIED>]>",
                    "<!DOCTYPE a [\n<!ELEMENT a (b)*>\n<!ELEMENT b (#PCDATA)>\n"
                    "<!ATTLIST b id CDATA #IMPLIED>\n]>")
FILES = {"d.xml": DOC, "ns.xml": NS_DOC, "r.rng": RNG, "ok.xml": "<r><b>x</b></r>\n",
         "ext.dtd": "<!ELEMENT a ANY><!ELEMENT b ANY><!ELEMENT c EMPTY>"
                    "<!ATTLIST a xmlns:q CDATA #IMPLIED><!ATTLIST b id CDATA #IMPLIED>"}


def kept_in_place(tmp):
    """The saved file keeps its permissions, the link stays a link, and no
    temporary file is left."""
    if stat.S_IMODE(os.stat(os.path.join(tmp, "d.xml")).st_mode) != 0o640:
        return "d.xml lost its permissions"
    if not os.path.islink(os.path.join(tmp, "link.xml")):
        return "link.xml is no longer a link"
    return no_temporary_left(tmp)


def no_temporary_left(tmp):
    left = [n for n in os.listdir(tmp) if n.endswith(".tmp")]
    return "left behind: %s" % left if left else None


def sh(name, script, stdout, doc="d.xml", args=(), **kw):
    kw.setdefault("env", ENV)
    kw.setdefault("files", FILES)
    return Case(name, "quelder", ["--shell", *args, doc], stdin=script, stdout=stdout, **kw)


HELP = """\tbase         display XML base of the node
\tsetbase URI  change the XML base of the node
\tbye          leave shell
\tcat [node]   display node or current node
\tcd [path]    change directory to path or to root
\tdir [path]   dumps information about the node (namespace, attributes, content)
\tdu [path]    show the structure of the subtree under path or the current node
\texit         leave shell
\thelp         display this help
\tfree         display memory usage
\tload [name]  load a new document with name
\tls [path]    list contents of path or the current directory
\tset xml_fragment replace the current node content with the fragment parsed in context
\txpath expr   evaluate the XPath expression in that context and print the result
\tsetns nsreg  register a namespace to a prefix in the XPath evaluation context
\t             format for nsreg is: prefix=[nsuri] (i.e. prefix= unsets a prefix)
\tsetrootns    register all namespace found on the root element
\t             the default namespace if any uses 'defaultns' prefix
\tpwd          display current working directory
\twhereis      display absolute path of [path] or current working directory
\tquit         leave shell
\tsave [name]  save this document to name or the original name
\twrite [name] write the current node to the filename
\tvalidate     check the document for errors
\trelaxng rng  validate the document against the Relax-NG schemas
\tgrep string  search for a string in the subtree
"""

CASES = [
    sh("navigation and listings",
       "ls\ncd a\nls\npwd\ncd b[2]\npwd\nls\ncd ..\ncd ..\npwd\ncd a/\ncd /\ncd\nbye\n",
       "/ > ?--        1 a\n--n        3 a\n"
       "/ > a > c--        9 \n-a-        1 b\n---        2 b\n"
       "a > /a\na > b > /a/b[2]\nb > t--        3 \n---        0 c\n"
       "b > a > / > /\n/ > a > / > / > "),
    sh("cd refusals keep the current node",
       "cd a\ncd //b\ncd nothing\ncd count(//b)\ncd true()\ncd string(b)\ncd ][\npwd\nexit\n",
       "/ > a > //b is a 2 Node Set\na > nothing is a 0 Node Set\na > count(//b) is a number\n"
       "a > true() is a Boolean\na > string(b) is a string\na > ][: no such node\na > /a\na > ",
       stderr=Contains("XPath error : Invalid expression")),
    sh("cd into a namespace leaves no current node",
       "cd a\nls namespace::q\ncd namespace::q\nls\npwd\ncat\nbase\nset <x/>\ncd a\nquit\n",
       "/ > a > n        1 q -> urn:q\na > cannot cd to namespace\n? > NULL\n? > ? > NULL\n"
       "? > NULL\n? > NULL\n? > a is a 0 Node Set\n? > "),
    sh("cat, du, whereis and grep",
       "cat //b\ncd a\ncat b[1]/@id\ndu\ndu /\nwhereis //b\nwhereis\ncd b[1]\ngrep o\ngrep zzz\nbye\n",
       '/ >  -------\n<b id="1">one</b>\n -------\n<b>two<c/></b>\n'
       '/ > a >  -------\n id="1"\n'
       "a > a\n  b\n  b\n    c\n"
       "a > /\na\n  b\n  b\n    c\n"
       "a > /a/b[1]\n/a/b[2]\na > /a\n"
       "a > b > /a/b[1] : t--        3 \n/a/b[2] : t--        3 \n---        0 c\nb > b > "),
    sh("cat of the document and its text",
       "cat\ncd a/b[1]/text()\ncat\nls\nbye\n",
       '/ > <?xml version="1.0"?>\n<!DOCTYPE a [\n<!ELEMENT a (b)*>\n<!ELEMENT b (#PCDATA)>\n'
       "<!ATTLIST b id CDATA #IMPLIED>\n]>\n"
       '<a xmlns:q="urn:q"><!--note here--><b id="1">one</b><b>two<c/></b></a>\n\n'
       # Short text sits where elements keep their attribute and namespace
       # fields: its listing line still shows "--".
       "/ > text > one\ntext > t--        3 \ntext > "),
    sh("dir shows node details",
       "dir a\ncd a/b[1]\ndir\ndir @id\ndir nothing\nbye\n",
       Match(r"/ > ELEMENT a\n  namespace q href=urn:q\n"
             r"/ > b > ELEMENT b\n  ATTRIBUTE id\n    TEXT\n      content=1\n"
             r"b > ATTRIBUTE id\n  TEXT\n    content=1\nb > b > ")),
    sh("help, unknown commands and blank lines",
       "help\nfree\nxpath 1\nxpath\nHELP\n   \n\t\nbye\n",
       "/ > " + HELP + "/ > Unknown command free\n/ > Unknown command xpath\n"
       "/ > Unknown command xpath\n/ > Unknown command HELP\n/ > / > / > "),
    sh("end of input ends the shell", "cd a", "/ > a > "),
    sh("base and setbase",
       "base\ncd a\nsetbase http://example.com/x/\nbase\ncd b[1]\nbase\nbye\n",
       "/ > d.xml\n/ > a > a > http://example.com/x/\na > b > http://example.com/x/\nb > "),

    # Namespace registrations for XPath; an empty URI removes the binding.
    sh("setns, setrootns and removing a prefix",
       "setns x=urn:p y=urn:d\nls /y:r/x:i\nsetns x=\nls /y:r/x:i\nsetns\nsetns x\nsetns a=urn:a  b=urn:b\n"
       "setrootns\nls /defaultns:r/p:i\nsetns x= z=\nsetns =urn:z\nsetns xml=\nbye\n",
       "/ > / > t--        1 \n/ > / > /y:r/x:i: no such node\n/ > setns: prefix=[nsuri] required\n"
       "/ > setns: prefix=[nsuri] required\n/ > setns: prefix=[nsuri] required\n"
       "/ > / > t--        1 \n/ > "
       '/ > Error: unable to register NS with prefix="" and href="urn:z"\n'
       '/ > Error: unable to register NS with prefix="xml" and href=""\n/ > ',
       doc="ns.xml", stderr=Contains("Undefined namespace prefix")),

    # set replaces the content of an element or of the document only.
    sh("set on an element and on the document",
       "cd a/b[2]\nset <x>new</x>text\ncat\ncd /\nset <z/>\ncat\nbye\n",
       '/ > b > b > <b><x>new</x>text</b>\nb > / > / > <?xml version="1.0"?>\n<z/>\n\n/ > '),
    sh("set refused on other nodes and bad fragments",
       "cd a/b[1]/text()\nset <x/>\ncd /a/b[1]/@id\nset v\ncd /a\nset <unclosed>\ncat /a/b[1]\nbye\n",
       '/ > text > failed to parse content\ntext > id > failed to parse content\n'
       'id > a > failed to parse content\na >  -------\n<b id="1">one</b>\na > ',
       stderr=Contains("unclosed")),

    # Validation messages come through the shell's printer on its output.
    sh("validate against the internal and an external DTD",
       "validate\nvalidate ext.dtd\nbye\n",
       "/ > No declaration for attribute xmlns:q of element a\n"
       "Element b was declared #PCDATA but contains non text nodes\nNo declaration for element c\n"
       "/ > / > "),
    sh("relaxng verdicts", "relaxng r.rng\nrelaxng none.rng\nload ok.xml\nrelaxng r.rng\nbye\n",
       Match(r"/ > .*d\.xml fails to validate\n/ > .*Relax-NG schema none\.rng failed to compile\n"
             r"/ > / > ok\.xml validates\n/ > "),
       stderr=Contains('failed to load "none.rng"')),
    sh("load replaces the document",
       "load none.xml\npwd\nload ok.xml\nls\nbase\ncd r/b\nload d.xml\ncd a\nbye\n",
       "/ > / > /\n/ > / > ---        1 r\n/ > ok.xml\n/ > b > / > a > ",
       stderr=Contains('failed to load "none.xml"')),

    # Writing files.
    sh("write and save",
       "write\ncd a/b[1]\nwrite node.xml\ncd\nwrite whole.xml\nsave copy.xml\nset <n/>\nsave\nbye\n",
       "/ > Write command requires a filename argument\n/ > b > b > / > / > / > / > / > ",
       expect_files={"node.xml": '<b id="1">one</b>', "whole.xml": SAVED,
                     "copy.xml": SAVED, "d.xml": '<?xml version="1.0"?>\n<n/>\n'}),
    sh("save keeps permissions and links",
       "set <n/>\nsave\nsave link.xml\ncd n\nwrite d.xml\nbye\n", "/ > / > / > / > n > n > ",
       setup=["chmod 640 d.xml", "ln -s d.xml link.xml"], check=kept_in_place,
       expect_files={"d.xml": "<n/>"},
         posix_only=posix_only("permissions")),
    # A directory that takes no new file still lets its files be rewritten.
    sh("write into a read-only directory", "cd a/b[1]\nwrite ro/x.xml\nbye\n", "/ > b > b > ",
       files=dict(FILES, **{"ro/x.xml": "old"}), readonly=["ro"],
       expect_files={"ro/x.xml": '<b id="1">one</b>'}),
    # The library's saver reads "%41" as "A": the file it writes is the only
    # one touched, and no temporary file takes the place of the one named.
    sh("save to a name the library unescapes",
       "save a%41.xml\nwrite b%41.xml\nbye\n", "/ > / > / > ",
       files=dict(FILES, **{"b%41.xml": "old"}), check=no_temporary_left,
       expect_files={"aA.xml": SAVED, "bA.xml": SAVED, "a%41.xml": ABSENT, "b%41.xml": "old"}),
    sh("write and save failures",
       "write no/dir/x.xml\ncd a\nwrite no/dir/y.xml\nsave no/dir/z.xml\nbye\n",
       "/ > Failed to write to no/dir/x.xml\n/ > a > Failed to write to no/dir/y.xml\n"
       "a > Failed to save to no/dir/z.xml\na > ",
       stderr=None),
    sh("write to a full device", "cd a\nwrite /dev/full\nbye\n",
       "/ > a > Failed to write to /dev/full\na > "),

    # Lines and arguments past the buffers are refused whole.
    # Trailing blanks belong to the argument, and XPath ignores them: a cd
    # that ran would change the prompt.
    sh("overlong line is refused",
       "cd a" + " " * 600 + "\npwd\nbye\n",
       "/ > Line longer than 499 characters: command ignored\n/ > /\n/ > "),
    sh("overlong argument is refused",
       "cd a" + " " * 420 + "\ncd a" + " " * 395 + "\nbye\n",
       "/ > Argument longer than 399 characters: command ignored\n/ > a > "),
    sh("line of exactly the buffer size runs", "pwd" + " " * 496 + "\nbye\n", "/ > /\n/ > "),
    sh("line of the buffer size ended by CR LF runs", "pwd" + " " * 496 + "\r\ncd a\r\npwd\r\nbye\r\n",
       "/ > /\n/ > a > /a\na > "),
    # A NUL byte would end the text early: the file would be "x", and the
    # rest of a long line would run as a command of its own.
    sh("line with a NUL byte is refused",
       b"cd a\nwrite x\0y.xml\ncd b\0" + b" " * 600 + b"/..\npwd\nbye\n",
       "/ > a > Line with a NUL character: command ignored\n"
       "a > Line longer than 499 characters: command ignored\na > /a\na > ",
       expect_files={"x": ABSENT}),

    # The shell never changes the status, and the document is not written.
    sh("shell status and no output", "cd nothing[\nvalidate\nbye\n",
       Match(r"/ > nothing\[: no such node\n/ > .*/ > "), stderr=None),
    sh("shell output to a full device", "ls\nbye\n", None, stdout_to="/dev/full", stderr=None, status=6),
    sh("HTML documents are dumped as HTML", "cat\ncd //p\ncat\nls\nbye\n",
       Match(r'/ > <!DOCTYPE html PUBLIC.*<html><body><p class="x">hi<br></p></body></html>\n\n'
             r'/ > p > <p class="x">hi<br></p>\np > t--        2 \n---        0 br\np > '),
       doc="h.html", args=("--html",), files={"h.html": "<html><body><p class=x>hi<br></body></html>"}),

    Case("prompt on a terminal", "quelder", ["--shell", "d.xml"], env=ENV, files=FILES, stdin=TTY,
         tty_input=["cd a\n", "pwd\n", "exit\n"],
         stdout="/ > cd a\na > pwd\n/a\na > exit\n"),
]
