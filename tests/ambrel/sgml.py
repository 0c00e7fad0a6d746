"""SGML catalogs: queries, and the --sgml edits with the super catalog.
ambrel-test is ambrel with the super catalog at "sgml-super-catalog" in the
scratch directory; the machine's super catalog is never touched."""
import re

from harness import Case, Match, ABSENT, posix_only
from _ambrel import ENV, sorted_lines

T = "ambrel-test"
SUPER = "sgml-super-catalog"


def cat(*entries):
    return "".join('CATALOG "%s"\n' % x for x in entries)


def any_order(*lines):
    """Standard output holding exactly these lines, in any order."""
    alts = []

    def perms(items):
        if len(items) <= 1:
            yield list(items)
            return
        for i, x in enumerate(items):
            for rest in perms(items[:i] + items[i + 1:]):
                yield [x] + rest
    for p in perms(list(lines)):
        alts.append("".join(re.escape(l + "\n") for l in p))
    return Match("(?:%s)" % "|".join(alts))


def s(name, args, files=None, expect=None, same=(), prog=T, **kw):
    """`expect`: files afterwards (catalogs compared as sorted lines); `same`:
    files that must be byte-identical to what they were."""
    want = {k: (sorted_lines(v) if isinstance(v, str) else v) for k, v in (expect or {}).items()}
    want.update({k: files[k] for k in same})
    return Case(name, prog, args, env=ENV, files=files, expect_files=want, **kw)


SGML_CAT = 'PUBLIC "-//Example//DTD Sgml 1.0//EN" "sgml.dtd"\nSYSTEM "http://example.org/s.dtd" "local-s.dtd"\n'

CASES = [
    Case("public identifier from an SGML catalog", "ambrel", ["s.cat", "-//Example//DTD Sgml 1.0//EN"],
         env=ENV, files={"s.cat": SGML_CAT}, stdout="sgml.dtd\n"),
    Case("system identifier from an SGML catalog", "ambrel", ["s.cat", "http://example.org/s.dtd"],
         env=ENV, files={"s.cat": SGML_CAT}, stdout="local-s.dtd\n"),

    s("add creates the catalog and registers it in the super catalog",
      ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      expect={"f.cat": cat("/sgml/one.cat"), SUPER: cat("f.cat")}),
    s("add to existing catalogs",
      ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/a.cat"), SUPER: cat("g.cat")},
      expect={"f.cat": cat("/sgml/a.cat", "/sgml/one.cat"), SUPER: cat("g.cat", "f.cat")}),
    # the edit takes two values although --sgml comes after it
    s("sgml after the add still makes it an SGML add",
      ["--noout", "--no-super-update", "--add", "f.cat", "/sgml/one.cat", "--sgml"], prog="ambrel",
      expect={"f.cat": cat("/sgml/one.cat")}),
    s("add without noout prints the catalog and changes no file",
      ["--sgml", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/a.cat")},
      stdout=any_order('CATALOG "/sgml/a.cat"', 'CATALOG "/sgml/one.cat"'),
      expect={SUPER: ABSENT}, same=["f.cat"]),

    s("del that empties the catalog deletes it and its super catalog entry",
      ["--sgml", "--noout", "--del", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/one.cat"), SUPER: cat("f.cat", "g.cat")},
      expect={"f.cat": ABSENT, SUPER: cat("g.cat")}),
    s("an emptied super catalog is deleted too",
      ["--sgml", "--noout", "--del", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/one.cat"), SUPER: cat("f.cat")},
      expect={"f.cat": ABSENT, SUPER: ABSENT}),
    s("del that leaves entries keeps the super catalog",
      ["--sgml", "--noout", "--del", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/a.cat", "/sgml/one.cat"), SUPER: cat("f.cat")},
      expect={"f.cat": cat("/sgml/a.cat")}, same=[SUPER]),
    s("del without super update", ["--sgml", "--noout", "--no-super-update", "--del", "f.cat", "/sgml/one.cat"],
      prog="ambrel", files={"f.cat": cat("/sgml/one.cat")}, expect={"f.cat": ABSENT}),
    s("del without noout prints the rest and changes no file",
      ["--sgml", "--del", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/a.cat", "/sgml/one.cat"), SUPER: cat("f.cat")},
      stdout='CATALOG "/sgml/a.cat"\n', same=["f.cat", SUPER]),

    # a failed removal changes no file
    s("del of an entry the catalog lacks", ["--sgml", "--noout", "--del", "f.cat", "/sgml/none.cat"],
      files={"f.cat": cat("/sgml/one.cat"), SUPER: cat("f.cat")},
      stderr="Failed to remove entry from f.cat\n", status=1, same=["f.cat", SUPER]),
    s("del from a catalog that does not exist", ["--sgml", "--noout", "--del", "f.cat", "/sgml/one.cat"],
      files={SUPER: cat("f.cat")}, stderr="Failed to remove entry from f.cat\n", status=1,
      expect={"f.cat": ABSENT}, same=[SUPER]),
    s("super catalog without the emptied catalog", ["--sgml", "--noout", "--del", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/one.cat"), SUPER: cat("g.cat")},
      stderr="Failed to remove entry from sgml-super-catalog\n", status=1,
      expect={"f.cat": ABSENT}, same=[SUPER]),

    # the super catalog edited as a catalog is not listed in itself
    s("add to the super catalog itself", ["--sgml", "--noout", "--add", SUPER, "/sgml/one.cat"],
      files={SUPER: cat("g.cat")}, expect={SUPER: cat("g.cat", "/sgml/one.cat")}),
    s("add to the super catalog itself through another name",
      ["--sgml", "--noout", "--add", "./" + SUPER, "/sgml/one.cat"],
      files={SUPER: cat("g.cat")}, expect={SUPER: cat("g.cat", "/sgml/one.cat")}),
    s("add to a super catalog yet to be made, through another name",
      ["--sgml", "--noout", "--add", "./" + SUPER, "/sgml/one.cat"],
      expect={SUPER: cat("/sgml/one.cat")}),
    s("del from the super catalog itself", ["--sgml", "--noout", "--del", SUPER, "g.cat"],
      files={SUPER: cat("g.cat", "h.cat")}, expect={SUPER: cat("h.cat")}),

    # blanks and comments alone are an empty catalog
    s("add to a catalog of blanks", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": "\n \t\n"}, expect={"f.cat": cat("/sgml/one.cat"), SUPER: cat("f.cat")}),
    s("add to a catalog of comments", ["--sgml", "--noout", "--no-super-update", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": "-- local catalog --\n  -- kept - by hand --\n"}, expect={"f.cat": cat("/sgml/one.cat"), SUPER: ABSENT}),
    s("add beside a super catalog holding a comment header", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={SUPER: "-- the machine's catalogs --\n"}, expect={"f.cat": cat("/sgml/one.cat"), SUPER: cat("f.cat")}),
    s("a comment that never ends is not a catalog", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": "-- notes\n"}, status=2, stderr="could not load f.cat as a catalog, not overwriting it\n",
      expect={SUPER: ABSENT}, same=["f.cat"]),
    s("a FIFO as the SGML catalog to edit is refused", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      setup=["mkfifo f.cat"], stderr="cannot edit f.cat: not a regular file\n", status=2,
      expect={SUPER: ABSENT}, timeout=15),
    s("a FIFO as the super catalog is refused", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      setup=["mkfifo " + SUPER], stderr="cannot edit %s: not a regular file\n" % SUPER, status=2,
      expect={"f.cat": ABSENT}, timeout=15),
    # files that hold something else are never written over
    s("catalog that does not load is kept", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": "<not-sgml/>\n"}, status=2,
      stderr="could not load f.cat as a catalog, not overwriting it\n",
      expect={SUPER: ABSENT}, same=["f.cat"]),
    s("text file without catalog entries is kept", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": "Hello, these are my notes.\n"}, status=2,
      stderr="could not load f.cat as a catalog, not overwriting it\n",
      expect={SUPER: ABSENT}, same=["f.cat"]),
    s("catalog that may not be read is kept", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/a.cat"), SUPER: cat("g.cat")}, setup=["chmod 000 f.cat", "mkdir ro"],
      readonly=["ro"], stderr="could not load f.cat as a catalog, not overwriting it\n", status=2,
      same=["f.cat", SUPER]),
    s("super catalog that does not load is kept", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={SUPER: "<not-sgml/>\n"}, status=2,
      stderr="could not load sgml-super-catalog as a catalog, not overwriting it\n",
      expect={"f.cat": ABSENT}, same=[SUPER]),
    s("read-only catalog is not replaced", ["--sgml", "--noout", "--add", "f.cat", "/sgml/one.cat"],
      files={"f.cat": cat("/sgml/a.cat"), SUPER: cat("g.cat")}, setup=["chmod 444 f.cat", "mkdir ro"],
      readonly=["ro"], stderr="could not open f.cat for saving\n", status=2, same=["f.cat", SUPER]),
    # the super catalog does not list a catalog that could not be saved
    s("save onto a full device fails", ["--sgml", "--noout", "--add", "/dev/full", "/sgml/one.cat"],
      stderr="could not save /dev/full: No space left on device\n", status=2, expect={SUPER: ABSENT},
         posix_only=posix_only("dev_full")),
    # after a failed save the later edits are printed instead
    s("failed save stops saving for the rest of the run",
      ["--sgml", "--noout", "--add", "d/f.cat", "/sgml/one.cat", "--add", "g.cat", "/sgml/two.cat"],
      files={"d/f.cat": cat("/sgml/a.cat")}, setup=["chmod 444 d/f.cat"], readonly=["d"],
      stderr="could not open d/f.cat for saving\n", stdout='CATALOG "/sgml/two.cat"\n', status=2,
      expect={"g.cat": ABSENT, SUPER: ABSENT}, same=["d/f.cat"]),
]
