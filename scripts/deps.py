#!/usr/bin/env python3
"""Fetch, extract and build the libraries the tools link against.

Each library is taken from the system when pkg-config finds it at or above
the minimum version; otherwise its upstream source tarball is downloaded
through apt (a private configuration that never touches the system's apt
state) and built into a cache outside the work tree.  Only the library
sources are extracted, by explicit lists.

Prints the path of a CMake file that the project's configure step includes.
"""
import fcntl
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

# name, source package (as apt-cache knows it), minimum, pkg-config module,
# whether a system copy may stand in for it
LIBS = [
    ("zstd",    "libzstd",    "1.5.7",  "libzstd",    True),
    ("brotli",  "brotli",     "1.1.0",  "libbrotlienc", True),
    ("libxml2", "libxml2-16", "2.15.0", "libxml-2.0", True),
    ("expat",   "expat",      "2.6.0",  "expat",      True),
    # the compiler tool needs Lua's internal headers, which no system copy has
    ("lua",     "lua5.5",     "5.5.0",  None,         False),
]


def log(msg):
    print("deps: " + msg, file=sys.stderr, flush=True)


def run(cmd, **kw):
    log(" ".join(cmd))
    subprocess.run(cmd, check=True, **kw)


def vkey(v):
    """Sortable key of an upstream version such as 2.15.4."""
    return [int(x) for x in re.findall(r"\d+", v)[:3]]


def upstream(debver):
    v = debver.split(":", 1)[-1].rsplit("-", 1)[0]
    return re.split(r"[+~]", v)[0]


def cache_root():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tolvane-cli-deps")


def archive_uri():
    """The Debian archive URI the machine's own apt sources already use."""
    cands = []
    for root, _, files in os.walk("/etc/apt"):
        for f in files:
            p = os.path.join(root, f)
            if not (f.endswith(".list") or f.endswith(".sources")):
                continue
            try:
                text = open(p, encoding="utf-8", errors="replace").read()
            except OSError:
                continue
            for line in text.splitlines():
                line = line.strip()
                m = re.match(r"^deb(?:-src)?\s+(?:\[[^\]]*\]\s+)?(\S+)\s+(\S+)", line)
                if m:
                    cands.append((m.group(1), m.group(2)))
            for stanza in re.split(r"\n\s*\n", text):
                uris = re.search(r"^URIs:\s*(.+)$", stanza, re.M)
                suites = re.search(r"^Suites:\s*(.+)$", stanza, re.M)
                if uris and suites and not re.search(r"^Enabled:\s*no", stanza, re.M | re.I):
                    for u in uris.group(1).split():
                        cands.append((u, suites.group(1).split()[0]))
    for uri, suite in cands:
        if "security" not in uri and "security" not in suite and "debian" in uri:
            return uri.rstrip("/")
    for uri, suite in cands:
        if "debian" in uri:
            return uri.rstrip("/")
    sys.exit("deps: no Debian archive found in the machine's apt sources")


class Apt:
    """apt-get and apt-cache under a private configuration."""

    def __init__(self, root):
        self.root = root
        os.makedirs(os.path.join(root, "state/lists/partial"), exist_ok=True)
        os.makedirs(os.path.join(root, "cache/archives/partial"), exist_ok=True)
        self.uri = archive_uri()
        self.sources = os.path.join(root, "sources.list")
        with open(self.sources, "w") as f:
            f.write("deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s sid main\n" % self.uri)
        status = os.path.join(root, "state/status")
        open(status, "a").close()
        self.opts = ["-o", "Dir::Etc::SourceList=" + self.sources,
                     "-o", "Dir::Etc::SourceParts=/dev/null",
                     "-o", "Dir::State=" + os.path.join(root, "state"),
                     "-o", "Dir::State::status=" + status,
                     "-o", "Dir::Cache=" + os.path.join(root, "cache"),
                     "-o", "Debug::NoLocking=1", "-o", "APT::Sandbox::User=root"]
        self.updated = False

    def update(self):
        if not self.updated:
            run(["apt-get", "-q"] + self.opts + ["update"], stdout=subprocess.DEVNULL)
            self.updated = True

    def tarballs(self, pkg):
        """(upstream version, path in archive, sha256) of each listed version, newest first."""
        self.update()
        out = subprocess.run(["apt-cache"] + self.opts + ["showsrc", pkg],
                             check=True, capture_output=True, text=True).stdout
        found = {}
        for stanza in out.split("\n\n"):
            ver = re.search(r"^Version:\s*(\S+)", stanza, re.M)
            d = re.search(r"^Directory:\s*(\S+)", stanza, re.M)
            sums = re.search(r"^Checksums-Sha256:\n((?: .*\n?)+)", stanza, re.M)
            if not (ver and d and sums):
                continue
            for line in sums.group(1).splitlines():
                f = line.split()
                if len(f) == 3 and re.search(r"\.orig\.tar\.[a-z0-9]+$", f[2]):
                    up = upstream(ver.group(1))
                    found[(up, f[2])] = (up, d.group(1) + "/" + f[2], f[0])
        return sorted(found.values(), key=lambda t: vkey(t[0]), reverse=True)

    def download(self, path, sha, dest):
        r = subprocess.run(["/usr/lib/apt/apt-helper"] + self.opts +
                           ["download-file", self.uri + "/" + path, dest, "SHA256:" + sha],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return r.returncode == 0


# Members to extract, as patterns on the path below the top folder.  Nothing
# else of the tarball (programs, manuals, test suites) is written to disk.
# The library's own modules, by name: every other file of these tarballs stays packed.
XML_LIB = {"buf", "c14n", "catalog", "chvalid", "debugXML", "dict", "encoding", "entities", "error",
           "globals", "hash", "HTMLparser", "HTMLtree", "list", "nanohttp", "parser", "parserInternals",
           "pattern", "relaxng", "SAX2", "schematron", "threads", "tree", "uri", "valid", "xinclude",
           "xlink", "xmlIO", "xmlmemory", "xmlmodule", "xmlreader", "xmlregexp", "xmlsave",
           "xmlschemas", "xmlschemastypes", "xmlstring", "xmlunicode", "xmlwriter", "xpath",
           "xpointer", "libxml", "timsort"}
LUA_LIB = {"lapi", "lauxlib", "lbaselib", "lcode", "lcorolib", "lctype", "ldblib", "ldebug", "ldo",
           "ldump", "lfunc", "lgc", "linit", "liolib", "llex", "lmathlib", "lmem", "loadlib",
           "lobject", "lopcodes", "loslib", "lparser", "lstate", "lstring", "lstrlib", "ltable",
           "ltablib", "ltm", "lundump", "lutf8lib", "lvm", "lzio"}
EXTRACT = {
    "zstd": lambda p: re.match(r"lib/(common|compress|decompress|dictBuilder)/[^/]+\.[chS]$", p)
                       or p in ("lib/zstd.h", "lib/zdict.h", "lib/zstd_errors.h", "LICENSE"),
    "brotli": lambda p: re.match(r"c/(common|dec|enc|include/brotli)/[^/]+\.[ch]$", p) or p == "LICENSE",
    "expat": lambda p: re.match(r"expat/lib/[^/]+\.[ch]$", p) or p == "expat/COPYING",
    "lua": lambda p: re.match(r"src/[^/]+\.(h|hpp)$", p)
                      or (re.match(r"src/[^/]+\.c$", p) and p[4:-2] in LUA_LIB),
    "libxml2": lambda p: (re.match(r"[^/]+\.h$", p)
                          or (re.match(r"[^/]+\.c$", p) and p[:-2] in XML_LIB))
                          or re.match(r"include/(libxml|private)/[^/]+\.(h|in)$", p)
                          or re.match(r"codegen/[^/]+\.inc$", p)
                          or p in ("CMakeLists.txt", "config.h.cmake.in", "VERSION", "Copyright",
                                   "libxml-2.0.pc.in", "libxml2-config.cmake.cmake.in", "xml2-config.in"),
}


def extract(name, tarpath, dest):
    keep = EXTRACT[name]
    with tarfile.open(tarpath) as t:
        members = []
        for m in t.getmembers():
            parts = m.name.split("/", 1)
            if len(parts) < 2 or not m.isfile() or ".." in m.name.split("/"):
                continue
            if keep(parts[1]):
                m.name = parts[1]
                members.append(m)
        t.extractall(dest, members=members)
    # the zstd archive also holds the legacy decoders; they stay out by the list above


def pkgconfig_ok(module, minimum):
    if module is None or shutil.which("pkg-config") is None:
        return None
    r = subprocess.run(["pkg-config", "--atleast-version=" + minimum, module])
    if r.returncode != 0:
        return None
    return subprocess.run(["pkg-config", "--modversion", module], capture_output=True, text=True).stdout.strip()


def main():
    root = cache_root()
    os.makedirs(root, exist_ok=True)
    lock = open(os.path.join(root, ".lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)

    apt = None
    chosen = {}
    for name, pkg, minimum, module, may_system in LIBS:
        sysver = pkgconfig_ok(module, minimum) if may_system and not os.environ.get("TOLVANE_NO_SYSTEM_LIBS") else None
        if sysver:
            chosen[name] = ("system", sysver, None)
            continue
        # library sources already extracted by an earlier run, newest first
        srcroot = os.path.join(root, "src")
        os.makedirs(srcroot, exist_ok=True)
        srcdir = None
        have = []
        for d in os.listdir(srcroot):
            n, _, ver = d.partition("-")
            if n == name and os.path.exists(os.path.join(srcroot, d, ".complete")) and vkey(ver) >= vkey(minimum):
                have.append((vkey(ver), ver, os.path.join(srcroot, d)))
        if have:
            _, ver, path = max(have)
            srcdir = (ver, path)
        if srcdir is None:
            if apt is None:
                apt = Apt(os.path.join(root, "apt"))
            for ver, path, sha in apt.tarballs(pkg):
                if vkey(ver) < vkey(minimum):
                    continue
                tarball = os.path.join(root, os.path.basename(path) + ".part")
                if apt.download(path, sha, tarball):
                    dest = os.path.join(srcroot, "%s-%s" % (name, ver))
                    shutil.rmtree(dest, ignore_errors=True)
                    extract(name, tarball, dest)
                    # the tarball also holds the authors' programs and tests: not kept
                    os.remove(tarball)
                    open(os.path.join(dest, ".complete"), "w").close()
                    srcdir = (ver, dest)
                    break
                log("%s %s not available from the archive, trying an older one" % (pkg, ver))
            if srcdir is None:
                sys.exit("deps: no %s >= %s could be downloaded" % (pkg, minimum))
        chosen[name] = ("source", srcdir[0], srcdir[1])

    flags = os.environ.get("TOLVANE_DEPS_CFLAGS", "-O2")
    recipe = open(os.path.join(TOP, "cmake/deps/CMakeLists.txt"), "rb").read() + open(__file__, "rb").read()
    key = hashlib.sha256(repr(sorted((k, v[0], v[1]) for k, v in chosen.items())).encode()
                         + flags.encode() + recipe).hexdigest()[:16]
    prefix = os.path.join(root, "build-" + key)
    stamp = os.path.join(prefix, "deps.cmake")
    if not os.path.exists(stamp):
        build_all(chosen, prefix, flags)
        write_stamp(chosen, prefix, stamp)
    print(stamp)


def build_all(chosen, prefix, flags):
    work = tempfile.mkdtemp(prefix="work-", dir=os.path.dirname(prefix))
    try:
        jobs = str(os.cpu_count() or 2)
        inst = prefix + ".part"
        shutil.rmtree(inst, ignore_errors=True)
        src = {}
        for name, (kind, ver, path) in chosen.items():
            if kind == "source":
                # build from a copy: the libxml2 build writes into its tree
                d = os.path.join(work, name)
                shutil.copytree(path, d)
                src[name] = d
        gen = ["-G", "Unix Makefiles", "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_C_FLAGS=" + flags,
               "-DCMAKE_POSITION_INDEPENDENT_CODE=ON", "-DCMAKE_INSTALL_PREFIX=" + inst,
               "-DCMAKE_INSTALL_LIBDIR=lib"]
        if "libxml2" in src:
            b = os.path.join(work, "build-libxml2")
            run(["cmake", "-S", src["libxml2"], "-B", b] + gen + [
                "-DBUILD_SHARED_LIBS=OFF", "-DLIBXML2_WITH_PROGRAMS=OFF", "-DLIBXML2_WITH_TESTS=OFF",
                "-DLIBXML2_WITH_PYTHON=OFF", "-DLIBXML2_WITH_DOCS=OFF", "-DLIBXML2_WITH_ZLIB=ON",
                "-DLIBXML2_WITH_ICONV=ON", "-DLIBXML2_WITH_ICU=OFF", "-DLIBXML2_WITH_MODULES=OFF",
                "-DLIBXML2_WITH_HTTP=OFF", "-DLIBXML2_WITH_LEGACY=OFF", "-DLIBXML2_WITH_CATALOG=ON",
                "-DLIBXML2_WITH_DEBUG=ON", "-DLIBXML2_WITH_HTML=ON", "-DLIBXML2_WITH_PUSH=ON",
                "-DLIBXML2_WITH_PATTERN=ON", "-DLIBXML2_WITH_REGEXPS=ON", "-DLIBXML2_WITH_SCHEMAS=ON",
                "-DLIBXML2_WITH_RELAXNG=ON", "-DLIBXML2_WITH_C14N=ON", "-DLIBXML2_WITH_XINCLUDE=ON",
                "-DLIBXML2_WITH_XPATH=ON", "-DLIBXML2_WITH_VALID=ON", "-DLIBXML2_WITH_OUTPUT=ON",
                "-DLIBXML2_WITH_SAX1=ON", "-DLIBXML2_WITH_THREADS=ON", "-DLIBXML2_WITH_READER=ON",
                "-DLIBXML2_WITH_WRITER=ON", "-DLIBXML2_WITH_SCHEMATRON=ON", "-DLIBXML2_WITH_XPTR=ON",
                # the compiled-in default catalogs are the system's
                "-DCMAKE_INSTALL_SYSCONFDIR=/etc"], stdout=subprocess.DEVNULL)
            run(["cmake", "--build", b, "-j", jobs], stdout=subprocess.DEVNULL)
            run(["cmake", "--install", b], stdout=subprocess.DEVNULL)
        own = [n for n in ("zstd", "brotli", "expat", "lua") if n in src]
        if own:
            b = os.path.join(work, "build-own")
            defs = ["-DSRC_%s=%s" % (n.upper(), src[n]) for n in own]
            run(["cmake", "-S", os.path.join(TOP, "cmake/deps"), "-B", b] + gen + defs, stdout=subprocess.DEVNULL)
            run(["cmake", "--build", b, "-j", jobs], stdout=subprocess.DEVNULL)
            run(["cmake", "--install", b], stdout=subprocess.DEVNULL)
        # only headers and archives belong in the cache: no scripts, no manuals
        for extra in ("bin", "share"):
            shutil.rmtree(os.path.join(inst, extra), ignore_errors=True)
        os.replace(inst, prefix)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def write_stamp(chosen, prefix, stamp):
    lines = ["# written by scripts/deps.py", 'set(TOLVANE_DEPS_PREFIX "%s")' % prefix]
    for name, (kind, ver, _) in sorted(chosen.items()):
        lines.append('set(TOLVANE_DEP_%s_KIND "%s")' % (name.upper(), kind))
        lines.append('set(TOLVANE_DEP_%s_VERSION "%s")' % (name.upper(), ver))
    with open(stamp + ".part", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(stamp + ".part", stamp)


if __name__ == "__main__":
    main()
