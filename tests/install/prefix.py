"""`cmake --install` into a scratch prefix gives the programs, their
invocation names, manuals, completions and licences, and nothing else in
bin/; every program and name runs from there.

usage: prefix.py BUILD_DIR TOOL[=ALIAS,...]...
"""
import os
import shutil
import sys
import tempfile

from _install import Checks, read_programs, run
from _tree import check_layout, check_programs


def main():
    build = sys.argv[1]
    programs = read_programs(sys.argv[2:])
    c = Checks()
    with tempfile.TemporaryDirectory() as scratch:
        prefix = os.path.join(scratch, "prefix")
        r = run(["cmake", "--install", build, "--prefix", prefix], timeout=300)
        if not c.check(r.returncode == 0, f"cmake --install failed: {r.stderr!r}"):
            c.finish()
        check_layout(c, prefix, programs)
        c.check(not os.path.exists(os.path.join(prefix, "etc")), "the install wrote etc/")
        check_programs(c, prefix, programs)
        if shutil.which("man"):
            env = dict(os.environ, MANPAGER="cat", MANWIDTH="80")
            env.pop("MAN_KEEP_FORMATTING", None)
            r = run(["man", "-l", os.path.join(prefix, "share/man/man1/quelder.1")], env=env)
            c.check(r.returncode == 0 and b"quelder" in r.stdout and b"EXIT STATUS" in r.stdout,
                    f"man -l quelder.1: {r.stderr!r}")
    c.finish()


main()
