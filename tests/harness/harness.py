"""Case records for behaviour tables.

A table is a Python file that defines CASES, a list of Case.  Every text in a
case may hold the placeholders {tmp} (the case's scratch directory), {bin}
(the directory of the built programs) and {here} (the table's directory).
"""
import re as _re


class _Marker:
    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return self.name


# stdin markers
CLOSED = _Marker("CLOSED")      # standard input is closed
TTY = _Marker("TTY")            # standard input and output are a pseudo-terminal
# expected-file markers
ABSENT = _Marker("ABSENT")      # the path must not exist afterwards
EXISTS = _Marker("EXISTS")      # the path must exist, content not checked
ANY = None                      # an output that is not checked


class Match:
    """Expected text given as a regular expression that must match it whole."""

    def __init__(self, pattern, flags=_re.S):
        self.pattern = pattern
        self.flags = flags

    def check(self, text):
        return _re.fullmatch(self.pattern, text, self.flags) is not None

    def __repr__(self):
        return "Match(%r)" % self.pattern


class Contains:
    """Expected text that must appear somewhere (each of several texts)."""

    def __init__(self, *parts):
        self.parts = parts

    def check(self, text):
        return all(p in text for p in self.parts)

    def __repr__(self):
        return "Contains(%s)" % ", ".join(repr(p) for p in self.parts)


class Interrupt:
    """Send a signal once `after_bytes` bytes have appeared on standard output
    (watch=None) or in the file `watch` (relative to the scratch directory)."""

    def __init__(self, after_bytes, watch=None, signal=2, twice=False):
        self.after_bytes = after_bytes
        self.watch = watch
        self.signal = signal
        self.twice = twice


class Case:
    def __init__(self, name, prog=None, args=(), *, argv0=None, env=None, unset=(),
                 stdin=b"", stdout="", stderr="", status=0, files=None, setup=(),
                 expect_files=None, stdout_to=None, stderr_to=None, readonly=(),
                 interrupt=None, check=None, timeout=120, cwd=None, tty_input=None,
                 skip=None, posix_only=None):
        self.name = name
        self.prog = prog            # program name in the bin directory
        self.args = list(args)
        self.argv0 = argv0          # invocation name, argv[0]
        self.env = dict(env or {})  # added to the clean environment
        self.unset = list(unset)
        self.stdin = stdin          # bytes, str, CLOSED or TTY
        self.stdout = stdout        # str, bytes, Match, Contains or ANY
        self.stderr = stderr
        self.status = status        # int, or None for not checked; -N for signal N
        self.files = dict(files or {})        # created before the run
        self.setup = list(setup)              # shell commands run before, in the scratch dir
        self.expect_files = dict(expect_files or {})
        self.stdout_to = stdout_to  # a path such as "/dev/full", or CLOSED, instead of a pipe
        self.stderr_to = stderr_to
        self.readonly = list(readonly)        # directories made read-only before the run
        self.interrupt = interrupt
        self.check = check          # callable(tmpdir) -> error text or None
        self.timeout = timeout
        self.cwd = cwd              # relative to the scratch directory
        self.tty_input = tty_input  # lines typed at a pseudo-terminal, with TTY
        self.skip = skip            # a reason to skip, or None
        self.posix_only = posix_only  # why the case needs a POSIX system, or None


# The platform the programs under test were built for: "posix", or "windows"
# when the runner starts them under Wine.  Set by the runner before it loads
# the tables.
PLATFORM = "posix"

# Texts and names that differ by platform, one row per value.
_VALUES = {
    "null_device":     {"posix": "/dev/null", "windows": "NUL"},
    "sep":             {"posix": "/", "windows": "\\"},
    "xml_catalog":     {"posix": "file:///etc/xml/catalog", "windows": "file://C:/Tolvane/etc/xml/catalog"},
    "sgml_catalog":    {"posix": "/etc/sgml/catalog", "windows": "C:/Tolvane/etc/sgml/catalog"},
    "module_suffix":   {"posix": ".so", "windows": ".dll"},
    "exe_suffix":      {"posix": "", "windows": ".exe"},
    # "%p" of the C library: glibc 0x7f.., MinGW-w64 16 hex digits
    "pointer_re":      {"posix": r"0x[0-9a-f]+", "windows": r"\b[0-9A-Fa-f]{16}\b"},
    # a directory named as an input: POSIX opens it and fails to read it,
    # Windows fails to open it
    "directory_fails_at": {"posix": "read", "windows": "open"},
    # a write past a file-size limit (Wine reports EFBIG as an invalid argument)
    "file_too_large":  {"posix": "File too large", "windows": "Invalid argument"},
}


# Why a case runs on POSIX systems only (Case.posix_only), by fixture.  The
# runner counts these apart when it runs the Windows build under Wine.
_POSIX_ONLY = {
    "permissions": "permission bits (Windows keeps only the read-only attribute)",
    "symlinks": "POSIX symbolic links (Wine shows one as its target and has no mklink)",
    "dev_full": "/dev/full (Wine reports a full device as an I/O error, or not at all)",
    "other_user": "running as another user",
    "signals": "signals",
    "shell": "a POSIX shell run from the program (os.execute)",
    "ulimit": "a file-size limit that Wine passes on differently (extra or missing close errors)",
    "fifo": "FIFOs (Wine opens a POSIX FIFO once more to ask for its status)",
    "devices": "POSIX device names (/dev/stdin, /dev/fd/N)",
    "closed_stream": "a closed standard stream (Wine starts the program with a handle that is not one)",
    "stdin_identity": "the file behind a standard stream (Wine gives one inherited from the host no volume)",
    "cp1252": "byte 0x81 of code page 1252, which Windows maps to U+0081 where iconv refuses it",
}


def posix_only(fixture):
    """The reason for Case(posix_only=...) of a fixture of _POSIX_ONLY."""
    return _POSIX_ONLY[fixture]


# Set by the runner under Wine: the command that runs a built program.
_program_command = None


def program(bindir, prog):
    """The command (a list) that runs one of the built programs, for checks
    that run a tool themselves."""
    if _program_command:
        return _program_command(bindir, prog)
    return [bindir.rstrip("/") + "/" + prog]


def pv(name):
    """The platform's value of `name` (see _VALUES)."""
    return _VALUES[name][PLATFORM]


def windows():
    return PLATFORM == "windows"


def text_file(data):
    """A file's bytes with the CR LF line ends of a Windows text file made LF
    (only when every line ends so)."""
    if windows() and data.count(b"\n") == data.count(b"\r\n"):
        return data.replace(b"\r\n", b"\n")
    return data


def file_uri(path):
    """A file: URI of an absolute path as the platform's libxml2 reads it:
    file:///tmp/x on POSIX, file:///Z:/tmp/x under Wine (drive Z: is /)."""
    return ("file:///Z:" if windows() else "file://") + path


def _deps_prefix():
    """The dependency prefix of the build whose programs are under test."""
    import os
    cache = os.path.join(os.environ["TOLVANE_BIN"], "..", "CMakeCache.txt")
    with open(cache) as f:
        stamp = _re.search(r"^TOLVANE_DEPS_FILE:[A-Z]*=(.*)$", f.read(), _re.M).group(1)
    with open(stamp) as f:
        return _re.search(r'set\(TOLVANE_DEPS_PREFIX "([^"]*)"\)', f.read()).group(1)


def library_text(header, macro):
    """The value of a macro in a header of a library the build under test used
    (string literals joined), so that expected texts follow the library's
    release instead of naming one."""
    import os
    import subprocess
    prefix = _deps_prefix()
    incs = [os.path.join(prefix, "include", d) for d in ("", "lua", "libxml2")]
    src = "#include <%s>\n@@ %s\n" % (header, macro)
    out = subprocess.run(["cpp", "-P"] + ["-I" + d for d in incs], input=src, capture_output=True,
                         text=True, check=True).stdout
    value = out[out.rindex("@@") + 2:].strip()
    if value.startswith('"'):
        return "".join(_re.findall(r'"((?:[^"\\]|\\.)*)"', value))
    return value
