"""The .deb, built by CPack into a scratch folder and unpacked into a
scratch root (never installed into the machine): name, version and
dependencies in its control data, the profile snippet, and every program
and invocation name running from the unpacked /opt/tolvane.

usage: package.py BUILD_DIR VERSION TOOL[=ALIAS,...]...
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

from _install import Checks, read_programs, run
from _tree import check_layout, check_programs

# what the programs may link dynamically: the C and C++ run-times, zlib and
# xxHash, mimalloc (and the sanitizer run-times in a sanitizer build)
ALLOWED = {"libc6", "libgcc-s1", "libstdc++6", "zlib1g", "libxxhash0", "libasan8", "libubsan1",
           "libmimalloc2.0"}  # the allocator of quelder and ambrel: Debian ships it shared only


def main():
    build, version = sys.argv[1], sys.argv[2]
    programs = read_programs(sys.argv[3:])
    if not (shutil.which("cpack") and shutil.which("dpkg-deb")):
        print("cpack or dpkg-deb not found: package test not run")
        return
    c = Checks()
    with tempfile.TemporaryDirectory() as scratch:
        r = run(["cpack", "-G", "DEB", "-B", scratch, "--config", os.path.join(build, "CPackConfig.cmake")],
                cwd=build, timeout=600)
        debs = glob.glob(os.path.join(scratch, "*.deb"))
        if not c.check(r.returncode == 0 and len(debs) == 1, f"cpack: {r.stdout[-500:]!r} {r.stderr[-500:]!r}"):
            c.finish()
        deb = debs[0]
        c.check(os.path.basename(deb) == f"tolvane_{version}_amd64.deb" or os.path.basename(deb).startswith(
            f"tolvane_{version}_"), f"package file name {deb}")
        info = run(["dpkg-deb", "--info", deb]).stdout.decode()
        c.check(re.search(r"^ Package: tolvane$", info, re.M), "no package name")
        c.check(re.search(r"^ Version: " + re.escape(version) + "$", info, re.M), f"no version {version}")
        depends = re.search(r"^ Depends: (.*)$", info, re.M)
        if c.check(depends, "no Depends field"):
            names = {d.strip().split(" ")[0] for d in depends.group(1).split(",")}
            c.check("libc6" in names and names <= ALLOWED, f"unexpected dependencies: {sorted(names)}")

        root = os.path.join(scratch, "root")
        r = run(["dpkg-deb", "-x", deb, root])
        c.check(r.returncode == 0, f"dpkg-deb -x: {r.stderr!r}")
        top = sorted(os.listdir(root))
        c.check(top == ["etc", "opt", "usr"], f"the package installs into {top}")
        usr = [os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(os.path.join(root, "usr")) for f in fs]
        c.check(sorted(usr) == ["usr/share/doc/tolvane/changelog.gz", "usr/share/doc/tolvane/copyright",
                                "usr/share/lintian/overrides/tolvane"], f"files in /usr: {usr}")
        opt = os.path.join(root, "opt/tolvane")
        check_layout(c, opt, programs)
        check_programs(c, opt, programs)

        snippet = os.path.join(root, "etc/profile.d/tolvane.sh")
        if c.check(os.path.isfile(snippet), "no profile snippet"):
            env = {"PATH": "/usr/bin:/bin", "HOME": scratch}
            r = run(["sh", "-c", '. "$1"; . "$1"; echo "$PATH|$MANPATH|$XDG_DATA_DIRS"', "sh", snippet], env=env)
            c.check(r.stdout.decode().strip() == "/usr/bin:/bin:/opt/tolvane/bin|:/opt/tolvane/share/man|"
                    "/usr/local/share:/usr/share:/opt/tolvane/share", f"profile snippet gives {r.stdout!r}")
        conffiles = run(["dpkg-deb", "--ctrl-tarfile", deb], stdout=subprocess.PIPE).stdout
        c.check(b"conffiles" in conffiles, "the profile snippet is not a conffile")

        if shutil.which("lintian"):
            r = run(["lintian", "--tag-display-limit", "0", deb], timeout=600)
            tags = [l for l in r.stdout.decode().splitlines() if re.match(r"^[EW]: ", l)]
            c.check(not tags, f"lintian: {tags}")
    c.finish()


main()
