"""The catalog shell, driven through standard input."""
from harness import Case, Match
from _ambrel import ENV, HELP, catalog

A = "ambrel"
CAT = """<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <system systemId="http://example.org/a.dtd" uri="file:///local/a.dtd"/>
  <public publicId="-//Example//DTD Formal 1.0//EN" uri="file:///local/formal.dtd"/>
</catalog>
"""
SA = '<system systemId="http://example.org/a.dtd" uri="file:///local/a.dtd"/>'
PF = '<public publicId="-//Example//DTD Formal 1.0//EN" uri="file:///local/formal.dtd"/>'
SN = '<system systemId="http://example.org/n.dtd" uri="file:///local/n.dtd"/>'
FORMAL = '"-//Example//DTD Formal 1.0//EN"'


def session(name, turns, args=("--shell", "cat.xml"), ended=False, **kw):
    """turns: (input line, output) pairs; every line is answered after a
    prompt, and end of input shows one more prompt unless a command ended
    the shell."""
    stdin = "".join(line + "\n" for line, _ in turns)
    stdout = "".join("> " + out for _, out in turns) + ("" if ended else "> ")
    kw.setdefault("files", {"cat.xml": CAT})
    return Case(name, A, list(args), env=ENV, stdin=stdin, stdout=stdout, **kw)


CASES = [
    session("lookups", [
        ("public " + FORMAL, "file:///local/formal.dtd\n"),
        ("public '-//Nobody//DTD None//EN'", "No entry for PUBLIC -//Nobody//DTD None//EN\n"),
        ("system http://example.org/a.dtd", "file:///local/a.dtd\n"),
        ("system http://nowhere", "No entry for SYSTEM http://nowhere\n"),
        ("resolve %s http://nowhere" % FORMAL, "file:///local/formal.dtd\n"),
        ("resolve '-//Nobody//EN' http://example.org/a.dtd", "file:///local/a.dtd\n"),
        ("resolve '-//Nobody//EN' http://nowhere", "Resolver failed to find an answer\n"),
        ("", ""),
        (" \t ", ""),
        ("\tsystem\thttp://example.org/a.dtd", "file:///local/a.dtd\n"),
    ]),
    session("wrong argument counts", [
        ("public", "public requires 1 arguments\n"),
        ("public a b", "public requires 1 arguments\n"),
        # an unclosed quote gives no argument
        ("public 'abc", "public requires 1 arguments\n"),
        # two blanks at the end make one more, empty, argument
        ("public abc  ", "public requires 1 arguments\n"),
        ("public abc ", "No entry for PUBLIC abc\n"),
        ("system", "system requires 1 arguments\n"),
        ("resolve a", "resolve requires 2 arguments\n"),
        ("add a", "add requires 2 or 3 arguments\n"),
        ("add a b c d", "add requires 2 or 3 arguments\n"),
        ("del", "del requires 1\n"),
        ("dump x", "dump has no arguments\n"),
        ("debug x", "debug has no arguments\n"),
        ("quiet x", "quiet has no arguments\n"),
        ("public " + " ".join(str(i) for i in range(1, 22)),
         "Too much arguments\npublic requires 1 arguments\n"),
    ]),
    session("help and unknown commands", [
        ("help me", HELP),
        ("frobnicate now", "Unrecognized command frobnicate\n" + HELP),
        ("Exit", "Unrecognized command Exit\n" + HELP),
    ]),
    session("overlong words and lines", [
        # the command word holds 98 characters; the rest of the line is shown
        ("x" * 98, "Unrecognized command %s\n" % ("x" * 98) + HELP),
        ("y" * 98 + "zw tail", "Invalid command zw tail\n\n"),
        # the argument text holds 398 characters; the command runs without it
        ("public " + "a" * 399, "Invalid arg %s\npublic requires 1 arguments\n" % ("a" * 398)),
        # 499 characters are read at a time; the rest is the next line
        (" " * 499 + "system http://example.org/a.dtd", "> file:///local/a.dtd\n"),
    ]),
    Case("exit ends the shell and ignores the rest", A, ["--shell", "cat.xml"], env=ENV,
         files={"cat.xml": CAT}, stdin="exit now\nsystem http://example.org/a.dtd\n", stdout="> "),
    Case("quit ends the shell", A, ["--shell", "cat.xml"], env=ENV, files={"cat.xml": CAT},
         stdin="quit\nhelp\n", stdout="> "),
    Case("bye ends the shell", A, ["--shell", "cat.xml"], env=ENV, files={"cat.xml": CAT},
         stdin="bye\nhelp\n", stdout="> "),
    session("edits in memory leave the file alone", [
        ("add system http://example.org/n.dtd file:///local/n.dtd", ""),
        ("system http://example.org/n.dtd", "file:///local/n.dtd\n"),
        ("add public '-//New//DTD New//EN' file:///local/new.dtd", ""),
        ("public \"-//New//DTD New//EN\"", "file:///local/new.dtd\n"),
        # an empty third argument is passed as an empty replacement
        ("add system http://example.org/e.dtd \"\"", ""),
        ("system http://example.org/e.dtd", "\n"),
        ("del http://example.org/a.dtd", ""),
        ("system http://example.org/a.dtd", "No entry for SYSTEM http://example.org/a.dtd\n"),
        ("del http://example.org/not-there.dtd", ""),
        ("add bogus a b", "add command failed\n"),
        ("del http://example.org/e.dtd", ""),
        ("del '-//New//DTD New//EN'", ""),
        ("dump", catalog(PF, SN)),
    ], expect_files={"cat.xml": CAT}),
    session("create saves the shell's edits", [
        ("add system http://example.org/n.dtd file:///local/n.dtd", ""),
    ], args=("--shell", "--create", "cat.xml"), expect_files={"cat.xml": catalog(SA, PF, SN)}),
    session("create makes a new catalog from the shell", [
        ("add system http://example.org/n.dtd file:///local/n.dtd", ""),
        ("bye", ""),
    ], args=("--shell", "--create", "new.xml"), ended=True, files={},
       expect_files={"new.xml": catalog(SN)}),
    session("debug and quiet set the library's trace level", [
        ("debug", ""),
        ("system http://traced", "No entry for SYSTEM http://traced\n"),
        ("quiet", ""),
        ("quiet", ""),
        ("system http://quiet", "No entry for SYSTEM http://quiet\n"),
        # quiet stopped at 0: one debug traces again
        ("debug", ""),
        ("system http://again", "No entry for SYSTEM http://again\n"),
    ], stderr=Match(r"(?!.*http://quiet).*Resolve sysID http://traced\n.*Resolve sysID http://again\n.*")),
]
