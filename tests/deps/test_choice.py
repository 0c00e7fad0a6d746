"""Table of the dependency set-up's decisions: which version of a library is
taken, from where, and when the set-up must stop instead."""
import os
import sys
import tarfile
import io
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import deps  # noqa: E402

A, B, C = "a" * 64, "b" * 64, "c" * 64
LISTED = [("2.9.0", "pool/e/expat_2.9.0.orig.tar.gz", C),
          ("2.8.3", "pool/e/expat_2.8.3.orig.tar.gz", B),
          ("2.5.0", "pool/e/expat_2.5.0.orig.tar.gz", A)]

# name, locked, listed (None: the archive could not be asked), cached, newest,
# expected action, version, what the note or message must say (or None)
CASES = [
    ("locked and cached: no network", ("2.8.3", B), None, {"2.8.3": B}, False, "cached", "2.8.3", None),
    ("locked and available", ("2.8.3", B), LISTED, {}, False, "download", "2.8.3", None),
    ("locked, cached under another hash", ("2.8.3", B), LISTED, {"2.8.3": A}, False, "download", "2.8.3", None),
    ("locked and gone", ("2.8.1", A), LISTED, {}, False, "download", "2.9.0",
     "expat 2.9.0 (tested with 2.8.1): update cmake/deps/versions.lock once the tests pass"),
    ("no lock entry: newest", None, LISTED, {}, False, "download", "2.9.0", None),
    ("newer only, asked for the newest", ("2.8.3", B), LISTED, {"2.8.3": B}, True, "download", "2.9.0",
     "(tested with 2.8.3)"),
    ("newest already cached", ("2.8.3", B), LISTED, {"2.9.0": C}, True, "cached", "2.9.0", "(tested with 2.8.3)"),
    ("below minimum", ("2.5.0", A), [LISTED[2]], {}, False, "fail", None,
     "the archive lists 2.5.0, none at or above the minimum 2.6.0"),
    ("hash mismatch", ("2.8.3", A), LISTED, {}, False, "fail", None,
     "the archive's SHA-256 %s differs from the lock's %s" % (B, A)),
    ("no archive, nothing cached", ("2.8.3", B), None, {}, False, "fail", None,
     "no sources in the cache and the archive could not be reached (no Debian archive"),
    ("no archive, another version cached", ("2.8.3", B), None, {"2.8.2": A}, False, "cached", "2.8.2",
     "expat 2.8.2 from the cache (tested with 2.8.3)"),
    ("no archive, cached one below minimum", ("2.8.3", B), None, {"2.5.0": A}, False, "fail", None,
     "could not be reached"),
    ("newest asked without an archive", ("2.8.3", B), None, {"2.8.3": B}, True, "fail", None,
     "could not be reached"),
]


class Choice(unittest.TestCase):
    def test_table(self):
        for name, locked, listed, cached, newest, action, version, text in CASES:
            with self.subTest(name):
                c = deps.choose("expat", "2.6.0", locked, listed, cached, newest,
                                "no Debian archive in the machine's apt sources (/etc/apt)")
                self.assertEqual(c.action, action)
                if version:
                    self.assertEqual(c.version, version)
                said = (c.note or "") + (c.message or "")
                if text:
                    self.assertIn(text, said)
                elif action != "fail":
                    self.assertIsNone(c.note)

    def test_download_tries_the_locked_version_only(self):
        c = deps.choose("expat", "2.6.0", ("2.8.3", B), LISTED, {}, False, None)
        self.assertEqual([a[0] for a in c.attempts], ["2.8.3"])

    def test_newest_falls_back_to_older_listed_versions_at_or_above_minimum(self):
        c = deps.choose("expat", "2.6.0", None, LISTED, {}, True, None)
        self.assertEqual([a[0] for a in c.attempts], ["2.9.0", "2.8.3"])


class Lock(unittest.TestCase):
    def test_round_trip_and_comments(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "lock-%d" % os.getpid())
        try:
            deps.write_lock({"expat": ("2.8.3", B), "zstd": ("1.5.7", A)}, path)
            self.assertEqual(deps.read_lock(path), {"expat": ("2.8.3", B), "zstd": ("1.5.7", A)})
        finally:
            os.remove(path)

    def test_the_tree_lock_names_every_library(self):
        lock = deps.read_lock()
        self.assertEqual(sorted(lock), sorted(n for n, *_ in deps.LIBS))
        for ver, sha in lock.values():
            self.assertRegex(sha, r"^[0-9a-f]{64}$")


def tar_with(files):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w") as t:
        for name, text in files.items():
            data = text.encode()
            info = tarfile.TarInfo(name)
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))
    buf.seek(0)
    return tarfile.open(fileobj=buf)


class SourceLists(unittest.TestCase):
    def test_expat_makefile_conditions(self):
        am = ("libexpat_la_SOURCES = \\\n    xcs.c \\\n    xmlparse.c\n\nif ! MINGW\n"
              "    libexpat_la_SOURCES += \\\n        random_dev_urandom.c \\\n        random_dev_urandom.h\nendif\n"
              "if MINGW\n    libexpat_la_SOURCES += random_rand_s.c\nelse\n"
              "    libexpat_la_SOURCES += posix_only.c\nendif\n"
              "libtestpat_la_SOURCES = $(libexpat_la_SOURCES) runtests.c\n")
        self.assertEqual(deps.expat_sources(am), {"": ["xcs.c", "xmlparse.c"],
                                                  "!MINGW": ["random_dev_urandom.c", "posix_only.c"],
                                                  "MINGW": ["random_rand_s.c"]})

    def test_expat_plan_keeps_library_files_only(self):
        t = tar_with({"x/expat/lib/Makefile.am": "libexpat_la_SOURCES = new.c xmlparse.c\n",
                      "x/expat/lib/new.c": "", "x/expat/tool/prog.c": "", "x/expat/tests/runtests.c": "",
                      "x/expat/COPYING": ""})
        keep, generated = deps.extract_plan("expat", t)
        self.assertTrue(keep("expat/lib/new.c"))
        self.assertFalse(keep("expat/tool/prog.c"))
        self.assertFalse(keep("expat/tests/runtests.c"))
        self.assertIn("set(EXPAT_SOURCES new.c xmlparse.c)", generated["expat-sources.cmake"])

    def test_lua_missing_module_is_named(self):
        import contextlib
        import tempfile
        files = {"lua-5.5.9/src/%s.c" % m: "" for m in deps.LUA_LIB if m != "lvm"}
        files["lua-5.5.9/src/lua.c"] = ""
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "lua.tar")
            with tarfile.open(path, "w") as t, contextlib.closing(tar_with(files)) as src:
                for m in src.getmembers():
                    t.addfile(m, src.extractfile(m))
            err = io.StringIO()
            with contextlib.redirect_stderr(err), self.assertRaises(SystemExit):
                deps.extract("lua", path, os.path.join(d, "out"))
            self.assertIn("deps: lua: the tarball lacks the library module(s) lvm.c", err.getvalue())
            self.assertFalse(os.path.exists(os.path.join(d, "out", "src", "lua.c")))

    def test_libxml2_list_follows_its_cmake_and_excludes_programs(self):
        cm = ("set(\n    LIBXML2_SRCS\n    buf.c\n    newmodule.c\n)\nif(LIBXML2_WITH_C14N)\n"
              "    list(APPEND LIBXML2_SRCS c14n.c)\nendif()\nlist(APPEND LIBXML2_SRCS prog.c testapi.c)\n"
              "add_executable(prog prog.c progshell.c)\n")
        self.assertEqual(deps.libxml2_sources(cm), {"buf.c", "newmodule.c", "c14n.c"})


if __name__ == "__main__":
    unittest.main()
