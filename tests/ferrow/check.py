"""Checking: report lines and statuses for well-formed, not well-formed,
unreadable and missing inputs, whole and streamed, with and without -k."""
from harness import Case, CLOSED, posix_only
from _ferrow import GOOD, BAD

P = "ferrow"
FILES = {"good.xml": GOOD, "bad.xml": BAD, "empty.xml": ""}
# more than one default block (32768 bytes), with an error past the first
LONG = "<r>\n" + "<i>%s</i>\n" % ("x" * 100) * 400 + "<i>\n</r>\n"
LONG_REPORT = "{f}:403:2: mismatched tag\n"
NO_ELEMENT = "{f}:1:0: no element found\n"
# only tags: a pipe's reads end inside one, leaving an unparsed rest
TAGS = "<r>" + '<item attr="%s"/>' % ("x" * 49) * 4000 + "</r>"


def rep(text, f):
    return text.replace("{f}", f)


CASES = [
    Case("well-formed file", P, ["good.xml"], files=FILES),
    Case("not well-formed file", P, ["bad.xml"], files=FILES, stdout="bad.xml:3:2: mismatched tag\n", status=2),
    Case("not well-formed, streamed", P, ["-r", "bad.xml"], files=FILES,
         stdout="bad.xml:3:2: mismatched tag\n", status=2),
    Case("empty file has no element", P, ["empty.xml"], files=FILES, stdout=rep(NO_ELEMENT, "empty.xml"), status=2),
    Case("missing file", P, ["gone.xml"], stderr="gone.xml: No such file or directory\n", status=2),
    Case("missing file, streamed", P, ["-r", "gone.xml"], stderr="gone.xml: No such file or directory\n", status=2),
    Case("directory read whole", P, ["d"], setup=["mkdir d"], stderr="d: not a regular file\n", status=2),
    Case("directory streamed", P, ["-r", "d"], setup=["mkdir d"], stderr="d: Is a directory\n", status=2),
    Case("FIFO refused in whole mode", P, ["p"], setup=["mkfifo p"], stderr="p: not a regular file\n", status=2),
    Case("unreadable file", P, ["secret.xml"], files=FILES, setup=["cp good.xml secret.xml", "chmod 000 secret.xml"],
         readonly=["."], stderr="secret.xml: Permission denied\n", status=2),
    # standard input is always streamed
    Case("standard input, well-formed", P, [], stdin=GOOD),
    Case("standard input, not well-formed", P, [], stdin=BAD, stdout="STDIN:3:2: mismatched tag\n", status=2),
    Case("standard input over several reads", P, [], stdin=LONG, stdout=rep(LONG_REPORT, "STDIN"), status=2),
    Case("standard input at the largest -g", P, ["-g", "1073740800"], stdin=TAGS),
    Case("standard input closed", P, [], stdin=CLOSED, stderr="STDIN: Bad file descriptor\n", status=2,
         posix_only=posix_only("closed_stream")),
    Case("long file streamed over several reads", P, ["-r", "long.xml"], files={"long.xml": LONG},
         stdout=rep(LONG_REPORT, "long.xml"), status=2),
    Case("long file with tiny reads", P, ["-r", "-g", "7", "long.xml"], files={"long.xml": LONG},
         stdout=rep(LONG_REPORT, "long.xml"), status=2),
    Case("long file whole", P, ["long.xml"], files={"long.xml": LONG}, stdout=rep(LONG_REPORT, "long.xml"), status=2),
    # several inputs
    Case("stops at the first failure", P, ["bad.xml", "good.xml", "gone.xml"], files=FILES,
         stdout="bad.xml:3:2: mismatched tag\n", status=2),
    Case("-k goes on; a failure sets the status", P, ["-k", "bad.xml", "good.xml", "good.xml"], files=FILES,
         stdout="bad.xml:3:2: mismatched tag\n", status=2),
    Case("-k reports every failure", P, ["-k", "bad.xml", "gone.xml", "good.xml", "empty.xml"], files=FILES,
         stdout="bad.xml:3:2: mismatched tag\n" + rep(NO_ELEMENT, "empty.xml"),
         stderr="gone.xml: No such file or directory\n", status=2),
    Case("all well-formed", P, ["good.xml", "good.xml"], files=FILES),
    # what the parser is asked to check
    Case("-s refuses a document that is not standalone", P, ["-s", "ext.xml"],
         files={"ext.xml": '<!DOCTYPE a SYSTEM "a.dtd"><a/>'},
         stdout="ext.xml:1:19: document is not standalone\n", status=2),
    Case("without -s an external subset is fine", P, ["ext.xml"], files={"ext.xml": '<!DOCTYPE a SYSTEM "a.dtd"><a/>'}),
    Case("-t still expands and checks internal entities", P, ["-t", "ent.xml"],
         files={"ent.xml": "<!DOCTYPE a [<!ENTITY e '<b>'>]><a>&e;</a>"},
         stdout="ent.xml:1:35: asynchronous entity\n", status=2),
    Case("-t still reports undefined entities", P, ["-t", "und.xml"], files={"und.xml": "<a>&nope;</a>"},
         stdout="und.xml:1:3: undefined entity\n", status=2),
    Case("-q parses with reparse deferral off", P, ["-q", "-r", "-g", "3", "bad.xml"], files=FILES,
         stdout="bad.xml:3:2: mismatched tag\n", status=2),
    # a file beyond the parser's buffer is streamed; sparse, so cheap to make
    Case("file above 2^30 bytes is streamed", P, ["huge.xml"],
         setup=["printf '<a>' > huge.xml", "truncate -s 1073741825 huge.xml"],
         stdout="huge.xml:1:3: not well-formed (invalid token)\n",
         stderr="huge.xml: file too large for memory-mapping, switching to streaming\n", status=2),
    # XML 1.1 declarations: the verdict and message are the library's own, the
    # same in both expat generations the set-up can take
    Case("XML 1.1 declaration is accepted", P, ["v11.xml"], files={"v11.xml": '<?xml version="1.1"?>\n<doc/>\n'}),
    Case("XML 1.1 control character reference is refused", P, ["v11.xml"],
         files={"v11.xml": '<?xml version="1.1"?>\n<doc>&#x1;</doc>\n'},
         stdout="v11.xml:2:5: reference to invalid character number\n", status=2),
    Case("parse error to a full standard output", P, ["bad.xml"], files=FILES, stdout_to="/dev/full",
         stderr="ferrow: error writing standard output: No space left on device\n", status=2,
         posix_only=posix_only("dev_full")),
    Case("version to a full standard output", P, ["-v"], stdout_to="/dev/full",
         stderr="ferrow: error writing standard output: No space left on device\n", status=1,
         posix_only=posix_only("dev_full")),
]
