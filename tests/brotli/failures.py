"""Failures: corrupt, truncated and wrong-dictionary streams, naming errors,
outputs that cannot be opened or written, terminals, and the cases where a
careless tool would destroy a file."""
import os
import signal
import stat

from harness import Case, ABSENT, EXISTS, TTY, Match, Interrupt, posix_only, pv
from _brotli import B, text, noise, stored_stream, with_bin, decodes_to, all_of, run_own

T = text(200000)
BR = stored_stream(T)
LONG = T * 8  # 1.6 MB: outputs are written before the damage is met
LONG_BR = stored_stream(LONG)
DICT = text(60000, seed=7)
PART = DICT[20000:50000]
A = {"a.txt": T}
FULL = "No space left on device"
NOISE = noise(16 << 20)


def is_link(path):
    def check(tmp):
        return None if os.path.islink(os.path.join(tmp, path)) else "%s is no longer a link" % path
    return check


def fifo_untouched(path, seconds):
    def check(tmp):
        p = os.path.join(tmp, path)
        if not os.path.lexists(p):
            return "%s was deleted" % path
        st = os.stat(p)
        if not stat.S_ISFIFO(st.st_mode):
            return "%s is no longer a fifo" % path
        return "%s got the input's times" % path if int(st.st_mtime) == seconds else None
    return check


# Writes "payload N" to the fifo each time it can be opened for a reader,
# closing it after each; a reader that opens the fifo twice loses the first.
PIPE_WRITER = b"""import os, signal, time
signal.signal(signal.SIGPIPE, signal.SIG_IGN)
n, end = 0, time.time() + 10
while n < 3 and time.time() < end:
    try:
        fd = os.open("fifo", os.O_WRONLY | os.O_NONBLOCK)
    except OSError:
        time.sleep(0.001)
        continue
    n += 1
    try:
        os.write(fd, b"payload %d\\n" % n)
    except OSError:
        pass
    os.close(fd)
"""


def decodes_from(path, start):
    """A check: the stream at `path` decodes to data that begins with `start`."""
    def check(tmp):
        r = run_own(tmp, "-d", "-c", path)
        if r.returncode != 0 or not r.stdout.startswith(start):
            return "%s decodes to %r, status %d" % (path, r.stdout[:40], r.returncode)
        return None
    return check


def corrupt(name, args, files, message, reason=None, **kw):
    """A damaged stream: the message (and with -v its reason), status 1, the
    input kept and no output left."""
    if "stderr" not in kw:
        kw["stderr"] = message + ("reason: %s\n" % reason if reason else "")
    kw.setdefault("expect_files", {})
    for path, content in files.items():
        kw["expect_files"].setdefault(path, content)
    return Case(name, B, args, files=files, status=1, **kw)


CASES = [
    corrupt("corrupt stream", ["-d", "-v", "e.br"], {"e.br": b"\xff\xff\xff"},
            "corrupt input [e.br]\n", "FORMAT_PADDING_2 (-15)", expect_files={"e": ABSENT}),
    corrupt("corrupt stream without verbose", ["-d", "e.br"], {"e.br": b"\xff\xff\xff"},
            "corrupt input [e.br]\n", expect_files={"e": ABSENT}),
    corrupt("truncated stream leaves no partial output", ["-d", "-v", "long.br"],
            {"long.br": LONG_BR[:1300000]}, "corrupt input [long.br]\n", "truncated input",
            expect_files={"long": ABSENT}),
    corrupt("truncated standard input", ["-d", "-v", "-o", "out"], {}, "corrupt input [con]\n",
            "truncated input", stdin=BR[:-100], expect_files={"out": ABSENT}),
    corrupt("empty stream is truncated", ["-t", "-v", "e.br"], {"e.br": b""}, "corrupt input [e.br]\n",
            "truncated input"),
    corrupt("extra input after a stream", ["-d", "-v", "x.br"], {"x.br": BR + b"junk"},
            "corrupt input [x.br]\n", "extra input", expect_files={"x": ABSENT}),
    corrupt("second stream without -K", ["-d", "x.br"], {"x.br": BR + BR}, "corrupt input [x.br]\n",
            expect_files={"x": ABSENT}),
    corrupt("concatenated damage after the first stream", ["-d", "-K", "-v", "x.br"],
            {"x.br": LONG_BR + b"\xff\xff\xff"}, "extra input\ncorrupt input [x.br]\n",
            "FORMAT_PADDING_2 (-15)", expect_files={"x": ABSENT}),
    corrupt("dictionary missing", ["-d", "-v", "m.br"], {"m.txt": PART, "dict": DICT}, "corrupt input [m.br]\n",
            "FORMAT_DICTIONARY (-12)", setup=["{bin}/brotli -q 9 -D dict -o m.br m.txt"],
            expect_files={"m": ABSENT}),
    corrupt("wrong dictionary", ["-d", "-v", "-D", "other", "m.br"], {"m.txt": PART, "dict": DICT, "other": DICT[:10000]},
            "corrupt input [m.br]\n", "FORMAT_DICTIONARY (-12)",
            setup=["{bin}/brotli -q 9 -D dict -o m.br m.txt"], expect_files={"m": ABSENT}),
    corrupt("comment differs", ["-d", "-v", "-C", "YmFy", "c.br"], {"c.br": stored_stream(LONG, b"foo")},
            "corrupt input [c.br]\n", "comment mismatch", expect_files={"c": ABSENT}),
    corrupt("comment of another size", ["-t", "-v", "-C", "Zm9vZA==", "c.br"],
            {"c.br": stored_stream(T, b"foo")}, "corrupt input [c.br]\n", "comment mismatch"),
    corrupt("stream without comment", ["-d", "-v", "-C", "Zm9v", "a.br"], {"a.br": LONG_BR},
            None, stderr=Match(r"Decompressed \[a\.br\]: 1\.526 MiB -> 1\.526 MiB in \d+\.\d\d sec\n"
                               r"corrupt input \[a\.br\]\nreason: comment mismatch\n"),
            expect_files={"a": ABSENT}),
    corrupt("damaged stream under test and rm", ["-t", "-j", "e.br"], {"e.br": b"\xff\xff\xff"},
            "corrupt input [e.br]\n"),
    corrupt("first failure ends the run", ["-d", "e.br", "a.br"], {"e.br": b"\xff", "a.br": BR},
            "corrupt input [e.br]\n", expect_files={"a": ABSENT}),

    # output names
    Case("nothing before the suffix", B, ["-d", ".br"], files={".br": BR},
         stderr="empty output file name for [.br] input file\n", status=1),
    Case("nothing before the suffix in a folder", B, ["-d", "dir/.br"], files={"dir/.br": BR},
         stderr="empty output file name for [dir/.br] input file\n", status=1),
    Case("suffix mismatch ends the run", B, ["-d", "a.txt", "b.br"], files={"a.txt": BR, "b.br": BR},
         stderr="input file [a.txt] suffix mismatch\n", status=1, expect_files={"a": ABSENT, "b": ABSENT}),
    Case("suffix mismatch under test", B, ["-t", "a.txt"], files={"a.txt": BR},
         stderr="input file [a.txt] suffix mismatch\n", status=1),
    Case("files before a naming failure are done", B, ["-d", "b.br", "a.txt"], files={"a.txt": BR, "b.br": BR},
         stderr="input file [a.txt] suffix mismatch\n", status=1, expect_files={"b": T}),

    # opening and writing
    Case("missing input", B, ["nope", "a.txt"], files=A, status=1,
         stderr="failed to open input file [nope]: No such file or directory\n",
         expect_files={"nope.br": ABSENT, "a.txt.br": ABSENT}),
    Case("existing output is kept", B, ["-j", "a.txt"], files={"a.txt": T, "a.txt.br": b"old"}, status=1,
         stderr="failed to open output file [a.txt.br]: File exists\n",
         expect_files={"a.txt": T, "a.txt.br": b"old"}),
    Case("force replaces an existing output", B, ["-f", "a.txt"], files=with_bin({"a.txt": T, "a.txt.br": b"old"}),
         check=decodes_to("a.txt.br", T)),
    Case("output in a read-only folder", B, ["-j", "ro/a.txt"], files={"ro/a.txt": T}, readonly=["ro"],
         status=1, stderr="failed to open output file [ro/a.txt.br]: Permission denied\n",
         expect_files={"ro/a.txt": T, "ro/a.txt.br": ABSENT}),
    Case("input without read permission", B, ["-j", "-o", "out", "ro/a.txt"], files={"ro/a.txt": T},
         setup=["chmod 000 ro/a.txt"], readonly=["ro"], status=1,
         stderr="failed to open input file [ro/a.txt]: Permission denied\n", expect_files={"out": ABSENT}),
    # the source stays where it cannot be removed; its output is whole
    Case("source in a read-only folder", B, ["-j", "-o", "out", "ro/a.txt"], files=with_bin({"ro/a.txt": T}),
         readonly=["ro"], expect_files={"ro/a.txt": T}, check=decodes_to("out", T)),
    Case("input that cannot be read", B, ["d"], setup=["mkdir d"], status=1,
         # Windows cannot open a directory as a file at all
         stderr={"read": "failed to read input [d]: Is a directory\n",
                 "open": "failed to open input file [d]: Permission denied\n"}[pv("directory_fails_at")],
         expect_files={"d.br": ABSENT}),
    Case("full standard output", B, ["-c", "a.txt"], files=A, stdout_to="/dev/full", status=1,
         stderr="failed to write output [con]: %s\n" % FULL),
    Case("full standard output keeps the source under rm", B, ["-c", "-j", "a.txt"], files=A,
         stdout_to="/dev/full", status=1, stderr="failed to write output [con]: %s\n" % FULL,
         expect_files={"a.txt": T}),
    Case("short output lost at the flush keeps the source", B, ["-d", "-c", "-j", "s.br"],
         files={"s.br": stored_stream(b"tiny\n")}, stdout_to="/dev/full", status=1,
         stderr="fclose failed [con]: %s\n" % FULL, expect_files={"s.br": stored_stream(b"tiny\n")},
         posix_only=posix_only("dev_full")),
    Case("short compressed output lost at the flush", B, ["-c", "t.txt"], files={"t.txt": b"tiny\n"},
         stdout_to="/dev/full", status=1, stderr="fclose failed [con]: %s\n" % FULL,
         posix_only=posix_only("dev_full")),
    Case("full decompression output", B, ["-d", "-c", "--rm", "long.br"], files={"long.br": LONG_BR},
         stdout_to="/dev/full", status=1, stderr="failed to write output [con]: %s\n" % FULL,
         expect_files={"long.br": LONG_BR}),
    # writes beyond the file-size limit fail (the signal ignored): a regular output goes
    Case("failed regular output is removed", "/bin/sh",
         ["-c", "ulimit -f 8; trap '' XFSZ; exec {bin}/brotli -j -q 0 n.bin"], files={"n.bin": NOISE[:1 << 20]},
         status=1, stderr="failed to write output [n.bin.br]: " + pv("file_too_large") + "\n",
         expect_files={"n.bin": NOISE[:1 << 20], "n.bin.br": ABSENT},
         posix_only=posix_only("ulimit")),
    Case("regular output lost at the close is removed", "/bin/sh",
         ["-c", "ulimit -f 0; trap '' XFSZ; exec {bin}/brotli -j t.txt"], files={"t.txt": b"tiny\n"},
         status=1, stderr="fclose failed [t.txt.br]: " + pv("file_too_large") + "\n",
         expect_files={"t.txt": b"tiny\n", "t.txt.br": ABSENT},
         posix_only=posix_only("ulimit")),
    Case("failed regular output of a decompression is removed", "/bin/sh",
         ["-c", "ulimit -f 8; trap '' XFSZ; exec {bin}/brotli -d -j long.br"], files={"long.br": LONG_BR},
         status=1, stderr="failed to write output [long]: " + pv("file_too_large") + "\n",
         expect_files={"long.br": LONG_BR, "long": ABSENT},
         posix_only=posix_only("ulimit")),
    # a device is never deleted, even when writing to it failed
    Case("failed device output is not deleted", B, ["-f", "-j", "-o", "full", "a.txt"], files={"a.txt": b"tiny\n"},
         setup=["ln -s /dev/full full"], status=1, stderr="fclose failed [full]: %s\n" % FULL,
         expect_files={"a.txt": b"tiny\n"}, check=is_link("full"),
         posix_only=posix_only("dev_full")),
    Case("failed long device output is not deleted", B, ["-d", "-f", "-o", "full", "long.br"],
         files={"long.br": LONG_BR}, setup=["ln -s /dev/full full"], status=1,
         stderr="failed to write output [full]: %s\n" % FULL, check=is_link("full"),
         posix_only=posix_only("dev_full")),
    Case("squash does not delete a device", B, ["-f", "-s", "-o", "null", "n.bin"], files={"n.bin": noise(1000)},
         setup=["ln -s /dev/null null"], check=is_link("null"), expect_files={"n.bin": noise(1000)}),

    Case("a fifo output keeps its own times", B, ["-f", "-o", "fifo", "a.txt"], files=A,
         setup=["touch -d @1000000000 a.txt", "mkfifo fifo", "(timeout 20 cat fifo > /dev/null 2>&1 &)"],
         check=fifo_untouched("fifo", 1000000000)),
    Case("squash does not delete a fifo", B, ["-f", "-s", "-o", "fifo", "n.bin"], files={"n.bin": noise(1000)},
         setup=["mkfifo fifo", "(timeout 20 cat fifo > /dev/null 2>&1 &)"], check=fifo_untouched("fifo", 0)),

    Case("a fifo input is opened once", B, ["-o", "out", "fifo"], files=with_bin({"writer.py": PIPE_WRITER}),
         setup=["mkfifo fifo", "(python3 writer.py > /dev/null 2>&1 &)"], timeout=30,
         check=decodes_from("out", b"payload 1\n"),
         posix_only=posix_only("fifo")),

    # an output that is the input is refused before it is created
    Case("output named as the input", B, ["-f", "-j", "-o", "a.txt", "a.txt"], files=A, status=1,
         stderr="failed to open output file [a.txt]: File exists\n", expect_files={"a.txt": T}),
    Case("output is a hard link to the input", B, ["-d", "-f", "-o", "a.txt", "h.br"], files={"a.txt": BR},
         setup=["ln a.txt h.br"], status=1, stderr="failed to open output file [a.txt]: File exists\n",
         expect_files={"a.txt": BR, "h.br": BR}),
    Case("output is a symbolic link to the input", B, ["-f", "-o", "l", "a.txt"], files=A,
         setup=["ln -s a.txt l"], status=1, stderr="failed to open output file [l]: File exists\n",
         expect_files={"a.txt": T}),
    Case("standard output is the input", B, ["-c", "-j", "a.txt"], files=A, stdout_to="a.txt", status=1,
         stderr="failed to open output file [con]: File exists\n", expect_files={"a.txt": EXISTS}),
    # standard output written by this run is one of its outputs too
    Case("named output that standard output already took", B, ["-f", "-", "a"], files=with_bin({"a": T}),
         stdin=b"from stdin\n", stdout_to="a.br", status=1,
         stderr="failed to open output file [a.br]: File exists\n", check=decodes_to("a.br", b"from stdin\n")),
    Case("standard output that a named output already took", B, ["-f", "a", "-"], files=with_bin({"a": T}),
         stdin=b"from stdin\n", stdout_to="a.br", status=1,
         stderr="failed to open output file [con]: File exists\n", check=decodes_to("a.br", T)),
    Case("standard output may take several inputs", B, ["-", "-"], files=with_bin(), stdin=b"in\n",
         stdout_to="two.br", check=decodes_to("two.br", b"in\n", "-K")),
    Case("output is the dictionary", B, ["-f", "-D", "dict", "-o", "dict", "a.txt"], files={"a.txt": T, "dict": PART},
         status=1, stderr="failed to open output file [dict]: File exists\n", expect_files={"dict": PART}),
    Case("the dictionary as a source is kept", B, ["-j", "-q", "5", "-D", "dict", "m.txt", "dict"],
         files=with_bin({"m.txt": PART, "dict": DICT}), expect_files={"m.txt": ABSENT, "dict": DICT},
         check=all_of(decodes_to("m.txt.br", PART, "-D", "dict"), decodes_to("dict.br", DICT, "-D", "dict"))),
    # an output written by this run is never opened again
    Case("second input to the same output", B, ["-f", "-j", "-o", "out", "a", "b"],
         files=with_bin({"a": T, "b": b"bee\n"}), status=1,
         stderr="failed to open output file [out]: File exists\n",
         expect_files={"a": ABSENT, "b": b"bee\n"}, check=decodes_to("out", T)),
    Case("second input without force", B, ["-o", "out", "a", "b"], files=with_bin({"a": T, "b": b"bee\n"}),
         status=1, stderr="failed to open output file [out]: File exists\n", check=decodes_to("out", T)),
    Case("same output through a link", B, ["-d", "-f", "-o", "dir/../out", "a.br", "b.br"],
         files={"a.br": BR, "b.br": stored_stream(b"b\n"), "dir/x": b""}, status=1,
         stderr="failed to open output file [dir/../out]: File exists\n", expect_files={"out": T}),

    # -j removes a source only while its name holds the file that was read.
    # Standard output is a pipe that the script stops reading at the first
    # byte, so the tool is still at work while the name is changed.
    Case("-j keeps a source replaced during compression", "/bin/sh",
         ["-c", "{ {bin}/brotli -c -j -q 1 src; echo $? >status; } | "
                "{ head -c 1 >/dev/null; mv other src; cat >/dev/null; }"],
         files={"src": NOISE[:8 << 20], "other": b"other\n"},
         stderr="input file [src] changed while processing, not removed\n",
         expect_files={"src": b"other\n", "status": "0\n"}),
    Case("-j keeps a source replaced during decompression", "/bin/sh",
         ["-c", "{bin}/brotli -q 1 -o s.br src && rm src && "
                "{ {bin}/brotli -d -c -j s.br; echo $? >status; } | "
                "{ head -c 1 >/dev/null; mv other s.br; cat >/dev/null; }"],
         files={"src": NOISE[:8 << 20], "other": b"other\n"},
         stderr="input file [s.br] changed while processing, not removed\n",
         expect_files={"s.br": b"other\n", "status": "0\n"}),
    Case("-j keeps a source cut while it is read, and fails", "/bin/sh",
         ["-c", "{ {bin}/brotli -c -j -q 1 src; echo $? >status; } | "
                "{ head -c 1 >/dev/null; truncate -s 1000000 src; cat >/dev/null; }"],
         files={"src": NOISE},
         stderr="failed to read input [src]: it shrank while being read\n",
         expect_files={"src": NOISE[:1000000], "status": "1\n"}),

    # an interrupted run leaves no partial output
    Case("interrupt removes the partial output", B, ["-q", "5", "-j", "n.bin"], files={"n.bin": NOISE},
         interrupt=Interrupt(1, watch="n.bin.br"), status=-2,
         expect_files={"n.bin.br": ABSENT, "n.bin": NOISE}),
] + [
    Case("signal %d removes the partial output" % sig, B, ["-q", "5", "-o", "out", "n.bin"],
         files={"n.bin": NOISE}, interrupt=Interrupt(1, watch="out", signal=sig), status=-sig,
         expect_files={"out": ABSENT, "n.bin": NOISE})
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)
] + [
    Case("an ignored interrupt stays ignored", "/bin/sh", ["-c", "trap '' INT; exec {bin}/brotli -q 5 -o out n.bin"],
         files=with_bin({"n.bin": NOISE}), interrupt=Interrupt(1, watch="out"), check=decodes_to("out", NOISE)),

    Case("a device may take several inputs", B, ["-f", "-o", "null", "a", "b"], files={"a": T, "b": b"bee\n"},
         setup=["ln -s /dev/null null"], check=is_link("null")),

    # a closed standard output fails only what would be written to it
    Case("closed standard output is no failure when unused", B, ["-d", "-c", "a.txt.br"], files=A,
         setup=["{bin}/brotli a.txt >&- 2>err; echo $? >status", "{bin}/brotli -t a.txt.br >&- 2>>err; echo $? >>status"],
         stdout=T, expect_files={"status": "0\n0\n", "err": ""}),
    Case("closed standard output fails the version", B, ["-V"], setup=["{bin}/brotli -V >&- 2>err; echo $? >status"],
         stdout="brotli 1.2.1\n",
         expect_files={"status": "1\n", "err": "failed to write output [con]: Bad file descriptor\n"}),

    # terminals
    Case("compressed data is not written to a terminal", B, [], stdin=TTY,
         stdout="Use -h help. Use -f to force output to a terminal.\n", status=1),
    Case("terminal refusal keeps the source", B, ["-c", "-j", "a.txt"], files=A, stdin=TTY,
         stdout="Use -h help. Use -f to force output to a terminal.\n", status=1, expect_files={"a.txt": T}),
    Case("compressed data is not read from a terminal", B, ["-d"], stdin=TTY,
         stdout="Use -h help. Use -f to force input from a terminal.\n", status=1),
    Case("test does not read a terminal", B, ["-t"], stdin=TTY,
         stdout="Use -h help. Use -f to force input from a terminal.\n", status=1),

    # the dictionary is checked before any file is touched
    Case("dictionary too large", B, ["-D", "huge", "a.txt"], files=A, setup=["truncate -s 50331661 huge"],
         status=1, stderr="dictionary [huge] is larger than maximum allowed: 50331660\n",
         expect_files={"a.txt.br": ABSENT}),
    Case("dictionary of the largest size", B, ["-q", "1", "-D", "huge", "a.txt"], files=A,
         setup=["truncate -s 50331660 huge"], expect_files={"a.txt.br": EXISTS}),
    # this one message ends without a newline
    Case("dictionary of unknown size", B, ["-D", "/dev/stdin", "a.txt"], files=A, stdin=b"pipe",
         status=1, stderr="could not get size of dictionary file [/dev/stdin]", expect_files={"a.txt.br": ABSENT},
         posix_only=posix_only("devices")),
    Case("dictionary missing on disk", B, ["-d", "-D", "nodict", "a.br"], files={"a.br": BR}, status=1,
         stderr="failed to open dictionary file [nodict]: No such file or directory\n",
         expect_files={"a": ABSENT}),
]
