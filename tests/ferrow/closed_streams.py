"""Closed standard descriptors at start, and termination signals during a
write: no message lands in an output, no partial output stays behind."""
import signal

from harness import Case, ABSENT, CLOSED, Interrupt, posix_only

P = "ferrow"
BAD = "<a>\n<b>\n</a>\n"
# about 3 MB of an open document go through the pipe that feeds standard
# input, which then stalls while the output is half written
BIG_SETUP = ["mkdir out", "mkfifo big.xml", "printf '<r>' > part.xml",
             "yes '<e>%s</e>' | head -n 30000 >> part.xml" % ("x" * 90),
             "((cat part.xml; sleep 5) > big.xml &) > /dev/null 2>&1"]

CASES = [
    Case("closed stdout: the report fails as a write error", P, ["-d", "out", "bad.xml"], files={"bad.xml": BAD},
         setup=["mkdir out"], stdout_to=CLOSED, stderr="ferrow: error writing standard output: Bad file descriptor\n",
         status=2, expect_files={"out/bad.xml": ABSENT},
         posix_only=posix_only("closed_stream")),
    Case("closed stderr: messages stay out of later outputs", P, ["-k", "-d", "out", "g.xml", "h.xml"],
         files={"g.xml": "<g>x</g>", "h.xml": "<h/>"}, setup=["mkdir out", "ln -s /dev/full out/g.xml"],
         stderr_to=CLOSED, status=3, expect_files={"out/h.xml": "<h></h>"}),
] + [
    Case("signal %d removes the partial output" % sig, "/bin/sh", ["-c", "exec {bin}/ferrow -d out < big.xml"],
         setup=BIG_SETUP, interrupt=Interrupt(1, watch="out/STDIN", signal=sig), status=-sig,
         expect_files={"out/STDIN": ABSENT}, timeout=60)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)
]
