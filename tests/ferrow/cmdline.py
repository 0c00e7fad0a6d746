"""Command line: usage and version texts, option grouping and values, and
the refusals with status 4."""
import re as _re

from harness import Case, Match, Contains


class FeatureList:
    """The version line and the linked library's own feature list.  Builds
    before expat 2.9.0 widen positions with XML_LARGE_SIZE; later ones use the
    library's 64-bit position functions and do not define it."""

    HEAD = (r"ferrow using expat_(\d+)\.(\d+)\.\d+\n"
            r"sizeof\(XML_Char\)=1, sizeof\(XML_LChar\)=1, XML_DTD, XML_CONTEXT_BYTES=1024, XML_NS, ")

    def check(self, text):
        m = _re.match(self.HEAD, text)
        if not m:
            return False
        rest = text[m.end():]
        large = (int(m.group(1)), int(m.group(2))) < (2, 9)
        if large != rest.startswith("XML_LARGE_SIZE, "):
            return False
        return _re.fullmatch(r".*XML_GE.*\n", rest, _re.S) is not None

    def __repr__(self):
        return "FeatureList(%r, XML_LARGE_SIZE only before 2.9)" % self.HEAD


from _ferrow import usage, BAD_G, BIG_G, BAD_B, BAD_A, GOOD, BAD

P = "ferrow"
FILES = {"good.xml": GOOD, "bad.xml": BAD}


def refused(name, args, stderr):
    return Case(name, P, args, files=FILES, stderr=stderr, status=4)


CASES = [
    Case("-h prints the usage on stderr", P, ["-h"], stderr=usage()),
    Case("--help prints the usage", P, ["--help"], stderr=usage()),
    Case("usage names the program as invoked", P, ["-h"], argv0="./ferrow", stderr=usage("./ferrow")),
    Case("h inside a group", P, ["-kh"], stderr=usage()),
    Case("version and feature list", P, ["-v"], argv0="/opt/x/ferrow", stdout=FeatureList()),
    Case("--version takes the name after a backslash", P, ["--version"], argv0="C:\\tools\\ferrow.exe",
         stdout=Match(r"ferrow\.exe using expat_[0-9.]+\n.*\n")),
    # refusals
    refused("unknown letter", ["-z", "good.xml"], usage()),
    refused("unknown letter inside a group", ["-kz", "good.xml"], usage()),
    refused("lone dash", ["-", "good.xml"], usage()),
    refused("long option other than help and version", ["--keep", "good.xml"], usage()),
    refused("-d as the last word", ["-k", "-d"], usage()),
    refused("-e without its value", ["-k", "-e"], usage()),
    refused("-d with an empty name", ["-d", "", "good.xml"], usage()),
    refused("-g 0", ["-g", "0", "good.xml"], BAD_G),
    refused("-g above INT_MAX", ["-g", "2147483648", "good.xml"], BAD_G),
    refused("-g with a leading zero", ["-g", "0100", "good.xml"], BAD_G),
    refused("-g with a sign", ["-g", "+5", "good.xml"], BAD_G),
    refused("-g with a suffix", ["-g12k", "good.xml"], BAD_G),
    refused("-g empty", ["-g", "", "good.xml"], BAD_G),
    refused("-g beyond the parser's buffer", ["-g", "1073740801", "good.xml"], BIG_G),
    refused("-b above 2^64-1", ["-b", "18446744073709551616", "good.xml"], BAD_B),
    refused("-b negative", ["-b", "-1", "good.xml"], BAD_B),
    refused("-a below 1", ["-a", "0.5", "good.xml"], BAD_A),
    refused("-a nan", ["-a", "nan", "good.xml"], BAD_A),
    refused("-a with trailing text", ["-a", "2x", "good.xml"], BAD_A),
    refused("-a overflowing a float", ["-a", "1e999", "good.xml"], BAD_A),
    # accepted values, each shown by a run that then works
    Case("-g 1 streams byte by byte", P, ["-r", "-g", "1", "bad.xml"], files=FILES,
         stdout="bad.xml:3:2: mismatched tag\n", status=2),
    Case("-g at the parser's limit", P, ["-r", "-g1073740800", "good.xml"], files=FILES),
    Case("-a 1 and -b 2^64-1", P, ["-a", "1", "-b", "18446744073709551615", "good.xml"], files=FILES),
    # grouping and the end of the options
    Case("-snk equals -s -n -k", P, ["-snk", "bad.xml", "good.xml"], files=FILES,
         stdout="bad.xml:3:2: mismatched tag\n", status=2),
    Case("-dout equals -d out", P, ["-dout", "good.xml"], files=FILES, setup=["mkdir out"],
         expect_files={"out/good.xml": '<a b="2">text</a>'}),
    Case("value taken from the rest of a group", P, ["-kdout", "good.xml"], files=FILES, setup=["mkdir out"],
         expect_files={"out/good.xml": '<a b="2">text</a>'}),
    Case("options after the first file are files", P, ["good.xml", "-k"], files=FILES,
         stderr="-k: No such file or directory\n", status=2),
    Case("-- ends the options", P, ["--", "-k"], files={"-k": GOOD}),
    Case("-e overrides the declared encoding", P, ["-e", "ISO-8859-1", "-d", "out", "l1.xml"],
         files={"l1.xml": b'<?xml version="1.0" encoding="UTF-8"?><a>\xe9</a>'}, setup=["mkdir out"],
         expect_files={"out/l1.xml": "<a>\u00e9</a>"}),
    Case("-e with an encoding the parser lacks", P, ["-e", "EBCDIC", "good.xml"], files=FILES,
         stdout="good.xml:1:0: unknown encoding\n", status=2),
]
