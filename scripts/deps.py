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


def fail(msg):
    """Ends the set-up with one line that says what failed and what to do."""
    print("deps: " + msg, file=sys.stderr, flush=True)
    sys.exit(1)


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
    """The Debian archive URI the machine's own apt sources already use, or
    None.  TOLVANE_DEPS_ARCHIVE names another one (a local mirror)."""
    if os.environ.get("TOLVANE_DEPS_ARCHIVE"):
        return os.environ["TOLVANE_DEPS_ARCHIVE"].rstrip("/")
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
    return None


class Apt:
    """apt-get and apt-cache under a private configuration."""

    def __init__(self, root):
        self.root = root
        os.makedirs(os.path.join(root, "state/lists/partial"), exist_ok=True)
        os.makedirs(os.path.join(root, "cache/archives/partial"), exist_ok=True)
        self.uri = archive_uri()
        self.sources = os.path.join(root, "sources.list")
        with open(self.sources, "w") as f:
            if self.uri:
                f.write("deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s sid main\n"
                        % self.uri)
        status = os.path.join(root, "state/status")
        open(status, "a").close()
        self.opts = ["-o", "Dir::Etc::SourceList=" + self.sources,
                     "-o", "Dir::Etc::SourceParts=/dev/null",
                     "-o", "Dir::State=" + os.path.join(root, "state"),
                     "-o", "Dir::State::status=" + status,
                     "-o", "Dir::Cache=" + os.path.join(root, "cache"),
                     "-o", "Debug::NoLocking=1", "-o", "APT::Sandbox::User=root"]
        self.failure = None
        self.updated = False

    def update(self):
        """Refreshes the private index once; returns None or why it failed."""
        if not self.updated:
            self.updated = True
            if not self.uri:
                self.failure = "no Debian archive in the machine's apt sources (/etc/apt)"
                return self.failure
            log("apt-get update (a private index of %s sid)" % self.uri)
            # an index that cannot be fetched is an error, not a warning
            r = subprocess.run(["apt-get", "-q", "-o", "APT::Update::Error-Mode=any"] + self.opts + ["update"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if r.returncode != 0:
                lines = [l for l in r.stderr.splitlines() if l.strip()]
                self.failure = "apt-get update failed for %s: %s" % (self.uri, lines[0] if lines else r.returncode)
        return self.failure

    def tarballs(self, pkg):
        """([(upstream version, path in archive, sha256)] newest first, None),
        or (None, why) when the archive cannot be asked."""
        why = self.update()
        if why:
            return None, why
        r = subprocess.run(["apt-cache"] + self.opts + ["showsrc", pkg], capture_output=True, text=True)
        if r.returncode != 0:
            return [], None
        found = {}
        for stanza in r.stdout.split("\n\n"):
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
        return sorted(found.values(), key=lambda t: vkey(t[0]), reverse=True), None

    def download(self, path, dest):
        """Fetches one file of the archive; the caller checks its hash."""
        r = subprocess.run(["/usr/lib/apt/apt-helper"] + self.opts +
                           ["download-file", self.uri + "/" + path, dest],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return r.returncode == 0


# What is extracted, per library.  Nothing else of a tarball (the authors'
# programs, manuals, test suites) is ever written to disk.  Where the library's
# own build description names its sources, it decides the file list: a release
# that adds a module then needs no change here.
LUA_LIB = {"lapi", "lauxlib", "lbaselib", "lcode", "lcorolib", "lctype", "ldblib", "ldebug", "ldo",
           "ldump", "lfunc", "lgc", "linit", "liolib", "llex", "lmathlib", "lmem", "loadlib",
           "lobject", "lopcodes", "loslib", "lparser", "lstate", "lstring", "lstrlib", "ltable",
           "ltablib", "ltm", "lundump", "lutf8lib", "lvm", "lzio"}
def libxml2_sources(cmake_text):
    """The files libxml2's CMakeLists.txt puts into its library (LIBXML2_SRCS),
    less any that one of its programs is built from (add_executable) and its
    test and test-runner sources (test*.c, run*.c), should the list ever name
    one of them."""
    programs = set()
    for m in re.finditer(r"add_executable\s*\(([^)]*)\)", cmake_text):
        programs.update(t for t in m.group(1).split() if t.endswith(".c"))
    files = set()
    for m in re.finditer(r"(?:set|list)\s*\(\s*(?:APPEND\s+)?LIBXML2_SRCS\b([^)]*)\)", cmake_text):
        for tok in m.group(1).split():
            if (re.match(r"^[\w/.+-]+\.(c|rc)$", tok) and tok not in programs
                    and not re.match(r"^(test|run)\w*\.c$", os.path.basename(tok))):
                files.add(tok)
    return files


def expat_sources(makefile_am):
    """{condition: [files]} of libexpat_la_SOURCES in expat's lib/Makefile.am.

    The unconditional part is under "", a conditional one under its automake
    condition ("MINGW", "!MINGW", "WITH_EITHER_GETRANDOM", ...)."""
    out = {}
    conds = []
    text = makefile_am.replace("\\\n", " ")
    for line in text.splitlines():
        words = line.split()
        if not words:
            continue
        if words[0] == "if":
            conds.append("".join(words[1:]))
        elif words[0] == "endif":
            conds.pop() if conds else None
        elif words[0] == "else" and conds:
            c = conds.pop()
            conds.append(c[1:] if c.startswith("!") else "!" + c)
        elif words[0] == "libexpat_la_SOURCES" and len(words) > 1 and words[1] in ("=", "+="):
            key = "&".join(conds)
            out.setdefault(key, []).extend(w for w in words[2:] if w.endswith(".c"))
    return out


def read_member(tar, rel):
    for m in tar.getmembers():
        parts = m.name.split("/", 1)
        if len(parts) == 2 and parts[1] == rel and m.isfile():
            return tar.extractfile(m).read().decode("utf-8", "replace")
    return None


def extract_plan(name, tar):
    """(keep(path) predicate, generated files {name: text}) for one tarball."""
    if name == "zstd":
        return (lambda p: re.match(r"lib/(common|compress|decompress|dictBuilder)/[^/]+\.[chS]$", p)
                or p in ("lib/zstd.h", "lib/zdict.h", "lib/zstd_errors.h", "LICENSE")), {}
    if name == "brotli":
        return (lambda p: re.match(r"c/(common|dec|enc|include/brotli)/[^/]+\.[ch]$", p)
                or p == "LICENSE"), {}
    if name == "expat":
        am = read_member(tar, "expat/lib/Makefile.am")
        if am is None:
            fail("expat: the tarball has no expat/lib/Makefile.am to name its library sources")
        groups = expat_sources(am)
        if not groups.get(""):
            fail("expat: expat/lib/Makefile.am names no libexpat_la_SOURCES")
        # the list, by condition, for cmake/deps/CMakeLists.txt
        lines = ["# from expat/lib/Makefile.am, written by scripts/deps.py"]
        for cond, fs in sorted(groups.items()):
            var = "EXPAT_SOURCES" + ("" if not cond else "_IF_" + re.sub(r"\W", "_", cond.replace("!", "NOT_")))
            lines.append("set(%s %s)" % (var, " ".join(fs)))
        # every file of lib/ is the library's (some .c files are included, not
        # compiled); Makefile.am says which are compiled
        return (lambda p: re.match(r"expat/lib/[^/]+\.[ch]$", p) or p == "expat/COPYING"), \
               {"expat-sources.cmake": "\n".join(lines) + "\n"}
    if name == "lua":
        return (lambda p: re.match(r"src/[^/]+\.(h|hpp)$", p)
                or (re.match(r"src/[^/]+\.c$", p) and p[4:-2] in LUA_LIB)), {}
    if name == "libxml2":
        cm = read_member(tar, "CMakeLists.txt")
        srcs = libxml2_sources(cm or "")
        if not srcs:
            fail("libxml2: its CMakeLists.txt names no LIBXML2_SRCS")
        return (lambda p: p in srcs
                or re.match(r"[^/]+\.h$", p)
                or re.match(r"include/(libxml|private)/[^/]+\.(h|in)$", p)
                or re.match(r"codegen/[^/]+\.inc$", p)
                or re.match(r"win32/[^/]+\.rc$", p)
                or p in ("CMakeLists.txt", "config.h.cmake.in", "VERSION", "Copyright",
                         "libxml-2.0.pc.in", "libxml2-config.cmake.cmake.in", "xml2-config.in")), {}
    raise KeyError(name)


def extract(name, tarpath, dest):
    with tarfile.open(tarpath) as t:
        keep, generated = extract_plan(name, t)
        members = []
        for m in t.getmembers():
            parts = m.name.split("/", 1)
            if len(parts) < 2 or not m.isfile() or ".." in m.name.split("/"):
                continue
            if keep(parts[1]):
                m.name = parts[1]
                members.append(m)
        t.extractall(dest, members=members)
    for fname, text in generated.items():
        with open(os.path.join(dest, fname), "w") as f:
            f.write(text)
    if name == "lua":
        missing = sorted(m for m in LUA_LIB if not os.path.exists(os.path.join(dest, "src", m + ".c")))
        if missing:
            fail("lua: the tarball lacks the library module(s) %s; the list LUA_LIB in scripts/deps.py "
                 "must follow the release" % ", ".join(m + ".c" for m in missing))


def pkgconfig_ok(module, minimum):
    if module is None or shutil.which("pkg-config") is None:
        return None
    r = subprocess.run(["pkg-config", "--atleast-version=" + minimum, module])
    if r.returncode != 0:
        return None
    return subprocess.run(["pkg-config", "--modversion", module], capture_output=True, text=True).stdout.strip()


# Bumped whenever extract_plan() keeps other files: sources extracted under an
# older plan are fetched again.
EXTRACT_RECIPE = "3"
LOCK_FILE = os.path.join(TOP, "cmake", "deps", "versions.lock")


def read_lock(path=LOCK_FILE):
    """{name: (version, sha256)} of the versions the suite was last tested with."""
    lock = {}
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return lock
    for line in text.splitlines():
        f = line.split("#", 1)[0].split()
        if len(f) == 3:
            lock[f[0]] = (f[1], f[2])
    return lock


def write_lock(entries, path=LOCK_FILE):
    lines = ["# The library versions the suite was last tested with, and the SHA-256 of",
             "# each upstream tarball.  scripts/deps.py takes these while the archive",
             "# lists them; `scripts/deps.py --update-lock` rewrites this file.",
             "# name     version   sha256"]
    for name in sorted(entries):
        ver, sha = entries[name]
        lines.append("%-9s %-9s %s" % (name, ver, sha))
    with open(path + ".part", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(path + ".part", path)


class Choice:
    """What the set-up does for one library.

    action is "cached" (sources already extracted), "download" (fetch the
    tarballs of `attempts` in turn) or "fail" (`message` says why)."""

    def __init__(self, action, version=None, sha=None, attempts=(), note=None, message=None):
        self.action, self.version, self.sha = action, version, sha
        self.attempts, self.note, self.message = list(attempts), note, message


def choose(name, minimum, locked, listed, cached, newest=False, unreachable=None):
    """Decide where a library's sources come from; no side effects.

    locked: (version, sha256) from the lock, or None.
    listed: [(version, path, sha256)] the archive lists, newest first, or None
            when the archive could not be asked (`unreachable` says why).
    cached: {version: sha256} of sources already extracted.
    newest: take the newest listed version whatever the lock says."""
    if not newest and locked and cached.get(locked[0]) == locked[1]:
        return Choice("cached", locked[0], locked[1])
    if listed is None:
        if not newest:
            have = sorted((v for v in cached if vkey(v) >= vkey(minimum)), key=vkey, reverse=True)
            if have:
                v = have[0]
                note = None
                if locked and v != locked[0]:
                    note = "%s %s from the cache (tested with %s): the archive could not be reached (%s)" % (
                        name, v, locked[0], unreachable)
                return Choice("cached", v, cached[v], note=note)
        return Choice("fail", message="%s: no sources in the cache and the archive could not be reached (%s); "
                      "connect this machine to the network, or copy %s from a machine that has built the suite"
                      % (name, unreachable, cache_root()))
    usable = [t for t in listed if vkey(t[0]) >= vkey(minimum)]
    if not usable:
        seen = ", ".join(t[0] for t in listed) or "nothing"
        return Choice("fail", message="%s: the archive lists %s, none at or above the minimum %s; "
                      "lower the minimum in scripts/deps.py only once the suite passes with an older one"
                      % (name, seen, minimum))
    if not newest and locked:
        for ver, path, sha in usable:
            if ver == locked[0]:
                if sha != locked[1]:
                    return Choice("fail", message="%s %s: the archive's SHA-256 %s differs from the lock's %s; "
                                  "not used (if upstream re-issued the tarball, check it and run "
                                  "scripts/deps.py --update-lock)" % (name, ver, sha, locked[1]))
                if cached.get(ver) == sha:
                    return Choice("cached", ver, sha)
                return Choice("download", ver, sha, attempts=[(ver, path, sha)])
    ver, path, sha = usable[0]
    note = None
    if locked and ver != locked[0]:
        note = "%s %s (tested with %s): update cmake/deps/versions.lock once the tests pass" % (name, ver, locked[0])
    if cached.get(ver) == sha:
        return Choice("cached", ver, sha, note=note)
    return Choice("download", ver, sha, attempts=usable, note=note)


def cached_sources(srcroot, name):
    """{version: sha256} of a library's completely extracted sources."""
    out = {}
    if not os.path.isdir(srcroot):
        return out
    for d in os.listdir(srcroot):
        n, _, ver = d.partition("-")
        if n != name:
            continue
        try:
            with open(os.path.join(srcroot, d, ".complete")) as f:
                meta = f.read().split()
        except OSError:
            continue
        if len(meta) == 2 and meta[0] == EXTRACT_RECIPE:
            out[ver] = meta[1]
    return out


def sha256_of(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def fetch(apt, name, choice, srcroot, root):
    """Downloads, checks and extracts the first attempt that works.

    Returns (version, sha256) or ends the run with one line."""
    tried = []
    for ver, path, sha in choice.attempts:
        tarball = os.path.join(root, os.path.basename(path) + ".part")
        if not apt.download(path, tarball):
            tried.append(ver)
            log("%s %s could not be downloaded%s" % (name, ver, ", trying an older one"
                                                     if ver != choice.attempts[-1][0] else ""))
            continue
        got = sha256_of(tarball)
        if got != sha:
            os.remove(tarball)
            fail("%s %s: the downloaded tarball's SHA-256 %s is not the index's %s; nothing was kept "
                 "(try again later; if it persists the mirror is damaged)" % (name, ver, got, sha))
        dest = os.path.join(srcroot, "%s-%s" % (name, ver))
        part = dest + ".part"
        shutil.rmtree(part, ignore_errors=True)
        try:
            extract(name, tarball, part)
        finally:
            # the tarball also holds the authors' programs and tests: not kept
            os.remove(tarball)
        with open(os.path.join(part, ".complete"), "w") as f:
            f.write("%s %s\n" % (EXTRACT_RECIPE, sha))
        shutil.rmtree(dest, ignore_errors=True)
        os.replace(part, dest)
        return ver, sha
    fail("%s: could not download %s from %s; check the network and the machine's apt sources"
         % (name, ", ".join(tried), apt.uri))


# Build targets: the host, or 64-bit Windows cross-compiled with MinGW-w64.
# The Windows build takes no system copies and has its own cache key.
TARGETS = ("linux", "windows")
WINDOWS_TOOLCHAIN = os.path.join(TOP, "cmake", "mingw-w64-x86_64.cmake")
# the iconv of the Windows platform layer, which libxml2 is compiled against
WINDOWS_ICONV = os.path.join(TOP, "platform", "win32", "iconv")
WINDOWS_CATALOGS = (("XML_XML_DEFAULT_CATALOG", "file://C:/Tolvane/etc/xml/catalog"),
                    ("XML_SGML_DEFAULT_CATALOG", "file://C:/Tolvane/etc/sgml/catalog"))


def resolve(root, newest=False, lock=None, target="linux"):
    """Chooses, fetches and extracts each library.

    Returns {name: (kind, version, path or None)} and {name: sha256}."""
    lock = read_lock() if lock is None else lock
    srcroot = os.path.join(root, "src")
    os.makedirs(srcroot, exist_ok=True)
    apt = None
    chosen, shas = {}, {}
    for name, pkg, minimum, module, may_system in LIBS:
        use_system = (may_system and not newest and target == "linux"
                      and not os.environ.get("TOLVANE_NO_SYSTEM_LIBS"))
        sysver = pkgconfig_ok(module, minimum) if use_system else None
        if sysver:
            chosen[name] = ("system", sysver, None)
            continue
        cached = cached_sources(srcroot, name)
        locked = lock.get(name)
        choice = choose(name, minimum, locked, None, cached, newest, "not asked") if not newest else None
        if choice is None or choice.action != "cached" or choice.note:
            # the cache alone does not settle it: ask the archive
            if apt is None:
                apt = Apt(os.path.join(root, "apt"))
            listed, why = apt.tarballs(pkg)
            choice = choose(name, minimum, locked, listed, cached, newest, why)
        if choice.note:
            log(choice.note)
        if choice.action == "fail":
            fail(choice.message)
        if choice.action == "download":
            ver, sha = fetch(apt, name, choice, srcroot, root)
        else:
            ver, sha = choice.version, choice.sha
        chosen[name] = ("source", ver, os.path.join(srcroot, "%s-%s" % (name, ver)))
        shas[name] = sha
    return chosen, shas


def build_jobs():
    """Parallel jobs: TOLVANE_JOBS, else the processors this process may use."""
    return os.environ.get("TOLVANE_JOBS") or str(len(os.sched_getaffinity(0)) or 2)


def build_key(chosen, flags, tag=""):
    files = ["cmake/deps/CMakeLists.txt", "cmake/deps/expat.cmake", "scripts/deps.py"]
    if tag == "windows":
        files += [WINDOWS_TOOLCHAIN, os.path.join(WINDOWS_ICONV, "iconv.h")]
    recipe = b"".join(open(os.path.join(TOP, f), "rb").read() for f in files)
    return hashlib.sha256(repr(sorted((k, v[0], v[1]) for k, v in chosen.items())).encode()
                          + flags.encode() + tag.encode() + recipe).hexdigest()[:16]


def prepare(newest=False, target="linux"):
    """Resolves and builds the libraries; returns (stamp path, chosen, shas)."""
    root = cache_root()
    os.makedirs(root, exist_ok=True)
    lock = open(os.path.join(root, ".lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    chosen, shas = resolve(root, newest, target=target)
    flags = os.environ.get("TOLVANE_DEPS_CFLAGS", "-O2")
    prefix = os.path.join(root, "build-" + build_key(chosen, flags, "" if target == "linux" else target))
    stamp = os.path.join(prefix, "deps.cmake")
    if not os.path.exists(stamp):
        try:
            build_all(chosen, prefix, flags, target)
        except (subprocess.CalledProcessError, OSError) as e:
            fail("building the libraries into %s failed (%s); nothing was kept under that name; "
                 "the lines above show the compiler's messages" % (prefix, e))
        write_stamp(chosen, prefix, stamp, target)
    return stamp, chosen, shas


LABELS = {"zstd": ["zstd"], "brotli": ["brotli"], "libxml2": ["quelder", "ambrel"],
          "expat": ["ferrow"], "lua": ["pemric", "lua"]}


def check():
    """Builds the suite against the newest listed versions and runs its tests;
    prints locked / newest / result per library.  Returns the exit status."""
    stamp, chosen, _ = prepare(newest=True)
    lock = read_lock()
    build = os.environ.get("TOLVANE_CHECK_BUILD_DIR", os.path.join(TOP, "build-check"))
    jobs = build_jobs()
    failed_labels = set()
    status = 0
    try:
        run(["cmake", "-S", TOP, "-B", build, "-DTOLVANE_DEPS_FILE=" + stamp], stdout=subprocess.DEVNULL)
        run(["cmake", "--build", build, "-j", jobs], stdout=subprocess.DEVNULL)
    except subprocess.CalledProcessError:
        failed_labels = {l for ls in LABELS.values() for l in ls}
        status = 1
    else:
        r = subprocess.run(["ctest", "--test-dir", build, "-j", jobs, "--output-on-failure"],
                           capture_output=True, text=True)
        sys.stderr.write(r.stdout[-4000:] if r.returncode else "")
        for m in re.finditer(r"^\s*\d+ - (\S+?)/\S* \(", r.stdout, re.M):
            failed_labels.add(m.group(1))
        status = 1 if r.returncode else 0
    print("%-9s %-10s %-10s %s" % ("library", "locked", "newest", "result"))
    for name, *_ in LIBS:
        kind, ver, _ = chosen[name]
        bad = sorted(set(LABELS[name]) & failed_labels)
        if status and not failed_labels:
            bad = ["suite"]
        result = "fail (%s)" % ", ".join(bad) if bad else "pass"
        print("%-9s %-10s %-10s %s" % (name, lock.get(name, ("-",))[0], ver, result))
    return status


def main(argv):
    target = "linux"
    if argv[1:2] == ["--target"] and len(argv) > 2:
        target = argv[2]
        if target not in TARGETS:
            fail("unknown target %s (known: %s)" % (target, ", ".join(TARGETS)))
        argv = argv[:1] + argv[3:]
    if argv[1:] not in ([], ["--check"], ["--update-lock"]):
        fail("usage: deps.py [--target linux|windows] [--check | --update-lock]")
    if argv[1:2] == ["--check"]:
        sys.exit(check())
    # --update-lock records what the drift check (or a set-up whose locked
    # version was gone) just built: the newest listed versions
    stamp, chosen, shas = prepare(newest=argv[1:2] == ["--update-lock"], target=target)
    if argv[1:2] == ["--update-lock"]:
        entries = read_lock()
        for name, sha in shas.items():
            entries[name] = (chosen[name][1], sha)
        write_lock(entries)
        log("lock written: " + ", ".join("%s %s" % (n, entries[n][0]) for n in sorted(entries)))
    print(stamp)


def build_all(chosen, prefix, flags, target="linux"):
    work = tempfile.mkdtemp(prefix="work-", dir=os.path.dirname(prefix))
    try:
        jobs = build_jobs()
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
        xml_target = [  # the compiled-in default catalogs are the system's
            "-DCMAKE_INSTALL_SYSCONFDIR=/etc"]
        if target == "windows":
            gen += ["-DCMAKE_TOOLCHAIN_FILE=" + WINDOWS_TOOLCHAIN]
            # no iconv in the toolchain: the platform layer's one, over the
            # system's code pages, is linked into each program.  CMake on a
            # POSIX host takes C:/ for a relative directory, so the catalogs
            # under the Windows configuration folder are named directly.
            xml_target = ["-DCMAKE_INSTALL_SYSCONFDIR=C:/Tolvane/etc", "-DIconv_IS_BUILT_IN=ON",
                          "-DCMAKE_C_FLAGS=%s -I%s %s" % (flags, WINDOWS_ICONV, " ".join(
                              '-D%s=\\"%s\\"' % d for d in WINDOWS_CATALOGS))]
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
                "-DLIBXML2_WITH_WRITER=ON", "-DLIBXML2_WITH_SCHEMATRON=ON", "-DLIBXML2_WITH_XPTR=ON"]
                + xml_target, stdout=subprocess.DEVNULL)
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
        shutil.rmtree(prefix + ".part", ignore_errors=True)


def write_stamp(chosen, prefix, stamp, target="linux"):
    lines = ["# written by scripts/deps.py", 'set(TOLVANE_DEPS_PREFIX "%s")' % prefix,
             'set(TOLVANE_DEPS_TARGET "%s")' % target]
    for name, (kind, ver, _) in sorted(chosen.items()):
        lines.append('set(TOLVANE_DEP_%s_KIND "%s")' % (name.upper(), kind))
        lines.append('set(TOLVANE_DEP_%s_VERSION "%s")' % (name.upper(), ver))
    with open(stamp + ".part", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(stamp + ".part", stamp)


if __name__ == "__main__":
    main(sys.argv)
