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
        self.stdout_to = stdout_to  # a path such as "/dev/full" instead of a pipe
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
}


def pv(name):
    """The platform's value of `name` (see _VALUES)."""
    return _VALUES[name][PLATFORM]


def windows():
    return PLATFORM == "windows"


def file_uri(path):
    """A file: URI of an absolute path as the platform's libxml2 reads it:
    file:///tmp/x on POSIX, file:///Z:/tmp/x under Wine (drive Z: is /)."""
    return ("file:///Z:" if windows() else "file://") + path
