"""Shared pieces of the brotli tables: data, the help text, a minimal
independent stream writer (stored meta-blocks only) and file checks."""
import os
import random
import subprocess

from harness import program

B = "brotli"

HELP_BODY = """\
Options:
  -#                          compression level (0-9)
  -c, --stdout                write on standard output
  -d, --decompress            decompress
  -f, --force                 force output file overwrite
  -h, --help                  display this help and exit
  -j, --rm                    remove source file(s)
  -s, --squash                remove destination file if larger than source
  -k, --keep                  keep source file(s) (default)
  -n, --no-copy-stat          do not copy source file(s) attributes
  -o FILE, --output=FILE      output file (only if 1 input file)
  -q NUM, --quality=NUM       compression level (0-11)
  -t, --test                  test compressed file integrity
  -v, --verbose               verbose mode
  -w NUM, --lgwin=NUM         set LZ77 window size (0, 10-24)
                              window size = 2**NUM - 16
                              0 lets compressor choose the optimal value
  --large_window=NUM          use incompatible large-window brotli
                              bitstream with window size (0, 10-30)
                              WARNING: this format is not compatible
                              with brotli RFC 7932 and may not be
                              decodable with regular brotli decoders
  -C B64, --comment=B64       set comment; argument is base64-decoded first;
                              (maximal decoded length: 80)
                              when decoding: check stream comment;
                              when encoding: embed comment (fingerprint)
  -D FILE, --dictionary=FILE  use FILE as raw (LZ77) dictionary
  -K, --concatenated          allows concatenated brotli streams as input
  -S SUF, --suffix=SUF        output file suffix (default:'.br')
  -V, --version               display version and exit
  -Z, --best                  use best compression level (11) (default)
Simple options could be coalesced, i.e. '-9kf' is equivalent to '-9 -k -f'.
With no FILE, or when FILE is -, read standard input.
All arguments after '--' are treated as files.
"""


def help_text(name="brotli"):
    return "Usage: %s [OPTION]... [FILE]...\n" % name + HELP_BODY


WORDS = b"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu".split()


def text(size, seed=1):
    """Compressible text of exactly `size` bytes; the same seed gives the same bytes."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 12)))
        out += b" %d\n" % rng.randint(0, 99999)
    return bytes(out[:size])


def noise(size, seed=1):
    return random.Random(seed).randbytes(size)


class _Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, count):
        self.acc |= value << self.n
        self.n += count
        while self.n >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.n -= 8

    def align(self):
        if self.n:
            self.put(0, 8 - self.n)

    def raw(self, data):
        self.align()
        self.out += data


def stored_stream(data, comment=None):
    """A valid stream written without any compressor: window 16, an optional
    metadata block first, then the data in uncompressed meta-blocks."""
    w = _Bits()
    w.put(0, 1)  # WBITS = 16
    if comment is not None:
        w.put(0, 1)  # ISLAST
        w.put(3, 2)  # MNIBBLES = 0: metadata
        w.put(0, 1)  # reserved
        if comment:
            w.put(1, 2)  # MSKIPBYTES = 1
            w.put(len(comment) - 1, 8)
            w.raw(comment)
        else:
            w.put(0, 2)
            w.align()
    for i in range(0, len(data), 65536):
        chunk = data[i:i + 65536]
        w.put(0, 1)  # ISLAST
        w.put(0, 2)  # four nibbles
        w.put(len(chunk) - 1, 16)
        w.put(1, 1)  # ISUNCOMPRESSED
        w.raw(chunk)
    w.put(1, 1)  # ISLAST
    w.put(1, 1)  # ISLASTEMPTY
    w.align()
    return bytes(w.out)


def window_of(stream):
    """The window the stream header declares: bits, or ("large", bits)."""
    b = stream[0] | (stream[1] << 8)
    if b & 1 == 0:
        return 16
    n = (b >> 1) & 7
    if n:
        return 17 + n
    m = (b >> 4) & 7
    if m == 1:
        return ("large", (b >> 8) & 63)
    return 8 + m if m else 17


def with_bin(files=None):
    """Files of a case, plus .bin naming the build's program folder so that a
    check can run the tool itself."""
    f = dict(files or {})
    f[".bin"] = "{bin}"
    return f


def run_own(tmp, *args):
    bindir = open(os.path.join(tmp, ".bin")).read()
    return subprocess.run(program(bindir, B) + list(args), cwd=tmp, capture_output=True)


def decodes_to(path, expected, *extra):
    """A check: the stream at `path` decodes with the tool to `expected`."""
    def check(tmp):
        r = run_own(tmp, "-d", "-c", *extra, path)
        if r.returncode != 0:
            return "%s does not decode: %s" % (path, r.stderr.decode(errors="replace"))
        if r.stdout != expected:
            return "%s decodes to %d bytes that differ from the %d expected" % (
                path, len(r.stdout), len(expected))
        return None
    return check


def window_is(expected):
    """An expected-file check on the stream header's window."""
    def check(data):
        got = window_of(data)
        return None if got == expected else "window %r, expected %r" % (got, expected)
    return check


def all_of(*checks):
    def check(tmp):
        for c in checks:
            msg = c(tmp)
            if msg:
                return msg
        return None
    return check
