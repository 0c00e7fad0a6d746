"""XML catalog edits: add, remove, create, convert, and saving without ever
losing or half-writing a catalog."""
import os
import stat

from harness import Case, Contains, Match, posix_only, pv
from _ambrel import ENV, NS, catalog

A = "ambrel"
SX = '<system systemId="http://example.org/x.dtd" uri="file:///local/x.dtd"/>'
S1 = '<system systemId="http://example.org/1.dtd" uri="file:///local/1.dtd"/>'
S2 = '<system systemId="http://example.org/2.dtd" uri="file:///local/2.dtd"/>'
P1 = '<public publicId="-//Example//DTD One//EN" uri="file:///local/one.dtd"/>'
BASE = catalog(SX)
ADD1 = ["--add", "system", "http://example.org/1.dtd", "file:///local/1.dtd"]
ADD2 = ["--add", "system", "http://example.org/2.dtd", "file:///local/2.dtd"]


def e(name, args, files=None, env=ENV, **kw):
    return Case(name, A, args, env=env, files=files if files is not None else {"cat.xml": BASE}, **kw)


def only_entries(directory, *names):
    """A check that the directory holds exactly the given names (no temporary
    file left behind)."""
    def check(tmp):
        got = sorted(os.listdir(os.path.join(tmp, directory)))
        return None if got == sorted(names) else "directory %s holds %r" % (directory, got)
    return check


def mode_is(path, mode):
    def check(tmp):
        got = stat.S_IMODE(os.stat(os.path.join(tmp, path)).st_mode)
        return None if got == mode else "mode of %s is %o, expected %o" % (path, got, mode)
    return check


def is_link(path, target):
    def check(tmp):
        p = os.path.join(tmp, path)
        if not os.path.islink(p) or os.readlink(p) != target:
            return "%s is no longer a link to %s" % (path, target)
        return None
    return check


NOT_CATALOGS = [
    ("syntax error", "<catalog xmlns=\"%s\">\n<system systemId=\"a\" uri=\"b\"/>\n" % NS),
    ("root that is not a catalog", "<html><body>keep me</body></html>\n"),
    ("catalog element outside the catalog namespace", "<catalog xmlns=\"urn:other\"/>\n"),
]

NOTES = "Hello, these are my notes.\nKeep them.\n"

CASES = [
    e("create a catalog with its first entry", ["--noout", "--create"] + ADD1 + ["new.xml"],
      files={}, expect_files={"new.xml": catalog(S1)}),
    # an empty file (one made by mktemp, say) holds no catalog to keep; the
    # library's only word on it is that it found no document
    e("create in place of an empty file", ["--noout", "--create"] + ADD1 + ["empty.xml"],
      files={"empty.xml": ""}, stderr=Match(r"(empty\.xml:1: parser error : Document is empty\n\n\^\n)*"),
      expect_files={"empty.xml": catalog(S1)}),
    e("add to an existing catalog and save it", ["--noout"] + ADD1 + ["cat.xml"],
      expect_files={"cat.xml": catalog(SX, S1)}),
    e("add without noout prints the catalog and keeps the file", ADD1 + ["cat.xml"],
      stdout=catalog(SX, S1), expect_files={"cat.xml": BASE}),
    e("edits before and after the catalog file apply in order",
      ["--noout"] + ADD1 + ["cat.xml"] + ADD2 + ["--del", "http://example.org/x.dtd"],
      expect_files={"cat.xml": catalog(S1, S2)}),
    e("public entry added", ["--noout", "--add", "public", "-//Example//DTD One//EN",
                             "file:///local/one.dtd", "cat.xml"],
      expect_files={"cat.xml": catalog(SX, P1)}),
    e("empty third value is the two-value form",
      ["--noout", "--add", "nextCatalog", "file:///local/next.xml", "", "cat.xml"],
      expect_files={"cat.xml": catalog(SX, '<nextCatalog catalog="file:///local/next.xml"/>')}),
    e("a failed add is status 3", ["--add", "bogus", "a", "b", "cat.xml"],
      stdout="add command failed\n" + BASE, status=3),
    # an SGML catalog file is edited in the library's SGML form
    e("remove from an SGML catalog file", ["--noout", "--del", "-//X//DTD X//EN", "s.cat"],
      files={"s.cat": 'PUBLIC "-//X//DTD X//EN" "x.dtd"\nPUBLIC "-//Y//DTD Y//EN" "y.dtd"\n'},
      expect_files={"s.cat": 'PUBLIC "-//Y//DTD Y//EN" "y.dtd"\n'}),
    e("a failed removal is status 1", ["--noout", "--del", "-//Z//DTD Z//EN", "s.cat"],
      files={"s.cat": 'PUBLIC "-//X//DTD X//EN" "x.dtd"\n'},
      stderr="Failed to remove entry -//Z//DTD Z//EN\n", status=1,
      expect_files={"s.cat": 'PUBLIC "-//X//DTD X//EN" "x.dtd"\n'}),
    e("the default catalog is edited and printed", ADD1 + [""],
      env=dict(ENV, XML_CATALOG_FILES="{tmp}/cat.xml"),
      stdout=catalog(SX, S1), expect_files={"cat.xml": BASE}),
    e("convert rewrites an XML catalog", ["--noout", "--convert", "cat.xml"],
      files={"cat.xml": '<catalog xmlns="%s"><!-- c -->%s</catalog>' % (NS, SX)},
      expect_files={"cat.xml": BASE}),
    e("convert refuses an SGML catalog", ["--noout", "--convert", "s.cat"],
      files={"s.cat": 'PUBLIC "-//X//DTD X//EN" "x.dtd"\n'},
      stderr="cannot convert the SGML catalog s.cat\n", status=1,
      expect_files={"s.cat": 'PUBLIC "-//X//DTD X//EN" "x.dtd"\n'}),

    # saving
    # a folder that takes no new file still lets its files be rewritten
    e("a catalog in a read-only directory is written in place", ["--noout"] + ADD1 + ["d/cat.xml"],
      files={"d/cat.xml": BASE}, readonly=["d"],
      expect_files={"d/cat.xml": catalog(SX, S1)}, check=only_entries("d", "cat.xml")),
    # the empty read-only directory only makes the run unprivileged
    e("read-only catalog in a writable directory is not replaced", ["--noout"] + ADD1 + ["cat.xml"],
      setup=["chmod 444 cat.xml", "mkdir ro"], readonly=["ro"],
      stderr="could not open cat.xml for saving\n", status=2,
      expect_files={"cat.xml": BASE}, check=only_entries(".", "cat.xml", "ro")),
    # writes beyond the file-size limit fail (the signal ignored): the
    # original stays and the temporary file goes
    Case("failed write keeps the catalog and leaves no temporary file", "/bin/sh",
         ["-c", "ulimit -f 0; trap '' XFSZ; exec {bin}/ambrel --noout --add system "
                "http://example.org/1.dtd file:///local/1.dtd cat.xml"],
         env=ENV, files={"cat.xml": BASE}, stderr="could not save cat.xml: " + pv("file_too_large") + "\n", status=2,
         expect_files={"cat.xml": BASE}, check=only_entries(".", "cat.xml")),
    e("saving keeps the permissions", ["--noout"] + ADD1 + ["cat.xml"],
      setup=["chmod 640 cat.xml"], expect_files={"cat.xml": catalog(SX, S1)},
      check=mode_is("cat.xml", 0o640),
         posix_only=posix_only("permissions")),
    # a file with several names is rewritten in place: every name sees it
    e("saving keeps every name of a hard-linked catalog", ["--noout"] + ADD1 + ["cat.xml"],
      setup=["ln cat.xml second.xml"], expect_files={"cat.xml": catalog(SX, S1), "second.xml": catalog(SX, S1)}),
    e("saving through a link keeps the link", ["--noout"] + ADD1 + ["link.xml"],
      setup=["ln -s cat.xml link.xml"], expect_files={"cat.xml": catalog(SX, S1)},
      check=is_link("link.xml", "cat.xml"),
         posix_only=posix_only("symlinks")),
    e("save onto a full device fails", ["--noout", "--add", "SYSTEM", "http://a", "b", "/dev/full"],
      files={}, stderr="could not save /dev/full: No space left on device\n", status=2,
         posix_only=posix_only("dev_full")),
    e("printing onto a full device fails", ADD1 + ["cat.xml"], stdout_to="/dev/full",
      stderr="could not write to standard output\n", status=2, expect_files={"cat.xml": BASE}),
    # a pipe would be read to load it and again to edit it: refused unread
    e("a FIFO as the catalog to edit is refused", ["--noout"] + ADD1 + ["f"],
      setup=["mkfifo f", "(timeout 5 sh -c 'cat cat.xml > f' >/dev/null 2>&1 &)"],
      stderr="cannot edit f: not a regular file\n", status=2, expect_files={"cat.xml": BASE}, timeout=15),
    # the library reads any text without markup as an SGML catalog
    e("never overwritten: a text file without catalog entries", ["--noout", "--create"] + ADD1 + ["notes.txt"],
      files={"notes.txt": NOTES}, stdout="add command failed\n",
      stderr="could not load notes.txt as a catalog, not overwriting it\n", status=2,
      expect_files={"notes.txt": NOTES}),
    # unprivileged (the read-only directory), so that the mode keeps it out
    e("never overwritten: a catalog that may not be read", ["--noout"] + ADD1 + ["cat.xml"],
      setup=["chmod 000 cat.xml", "mkdir ro"], readonly=["ro"],
      stderr="could not load cat.xml as a catalog, not overwriting it\n", status=2,
      expect_files={"cat.xml": BASE}),
] + [
    e("never overwritten: " + what, ["--noout", "--create"] + ADD1 + ["bad.xml"],
      files={"bad.xml": text}, stderr=Contains("could not load bad.xml as a catalog, not overwriting it\n"),
      status=2, expect_files={"bad.xml": text})
    for what, text in NOT_CATALOGS
]
