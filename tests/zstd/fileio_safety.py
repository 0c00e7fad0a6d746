"""No input is ever lost and no partial output stays behind: same-file
refusals, existing destinations, --rm, full devices, interrupts, and
destinations that are not regular files."""
import os
import signal

from harness import ABSENT, EXISTS, Case, Contains, Interrupt, posix_only
from _fileio_data import LARGE, SMALL, TEXT, file_mode

Z = "zstd"
REFUSE = "zstd: Refusing to open an output file which will overwrite the input file \n"


def fifo_untouched(tmp):
    st = os.stat(os.path.join(tmp, "fifo"))
    if st.st_mode & 0o777 != 0o644:
        return "fifo mode changed to %o" % (st.st_mode & 0o777)
    if int(st.st_mtime) == 1000000000:
        return "fifo got the source's modification time"
    return None


CASES = [
    # the destination is the source, under another name or not
    Case("output onto its own input", Z, ["-f", "a", "-o", "a"], files={"a": TEXT},
         stderr=REFUSE, status=1, expect_files={"a": TEXT}),
    Case("output onto its input through a link", Z, ["-f", "a", "-o", "l"], files={"a": TEXT},
         setup=["ln -s a l"], stderr=REFUSE, status=1, expect_files={"a": TEXT}),
    Case("output onto its input through a hard link", Z, ["-f", "a", "-o", "h"], files={"a": TEXT},
         setup=["ln a h"], stderr=REFUSE, status=1, expect_files={"a": TEXT, "h": TEXT}),
    Case("decompress onto the compressed input through a link", Z, ["-d", "-f", "a.zst", "-o", "l"],
         files={"a": TEXT}, setup=["{bin}/zstd -q a", "ln -s a.zst l"], stderr=REFUSE, status=1,
         check=lambda tmp: None if os.path.getsize(os.path.join(tmp, "a.zst")) > 0 else "a.zst emptied"),
    Case("decompress onto the compressed input", Z, ["-d", "-f", "a.zst", "-o", "a.zst"], files={"a": TEXT},
         setup=["{bin}/zstd -q a"], stderr=REFUSE, status=1, expect_files={"a.zst": EXISTS}),
    # one shared output that is one of several inputs: refused before it is
    # opened (opening would first delete it)
    Case("shared output is one of the inputs", Z, ["-f", "a", "b", "-o", "b"], files={"a": TEXT, "b": SMALL},
         stderr=REFUSE, status=1, expect_files={"a": TEXT, "b": SMALL}),
    Case("shared decompression output is one of the inputs", Z,
         ["-d", "-f", "a.zst", "b.zst", "-o", "b.zst"], files={"a": TEXT, "b": SMALL},
         setup=["{bin}/zstd -q a b"], stderr=REFUSE, status=1,
         check=lambda tmp: None if os.path.getsize(os.path.join(tmp, "b.zst")) > 0 else "b.zst emptied"),
    # existing destinations
    Case("existing destination, answer no", Z, ["a"], files={"a": TEXT, "a.zst": "keep"}, stdin="n\n",
         stderr=Contains("zstd: a.zst already exists; overwrite (y/n) ? ", "Not overwritten"),
         status=1, expect_files={"a.zst": "keep", "a": TEXT}),
    Case("at -q an existing destination is kept without a prompt", Z, ["-q", "a", "-o", "out"],
         files={"a": TEXT, "out": "old"}, stdin="y\n", stderr="zstd: out already exists; not overwritten  \n", status=1,
         expect_files={"out": "old"}),
    Case("existing destination replaced after yes", Z, ["a"], files={"a": SMALL, "a.zst": "old"}, stdin="y\n",
         stderr=Contains("overwrite (y/n) ? "), status=0,
         check=lambda tmp: None if open(os.path.join(tmp, "a.zst"), "rb").read() != b"old" else "not replaced"),
    Case("existing destination with stdin as input", Z, ["-o", "a.zst"], files={"a.zst": "keep"}, stdin=TEXT,
         stderr=Contains("zstd: a.zst already exists; ", "stdin is an input - not proceeding."), status=1,
         expect_files={"a.zst": "keep"}),
    Case("dangling link as destination is replaced", Z, ["-f", "a", "-o", "l"], files={"a": SMALL},
         setup=["ln -s gone l"], stderr=Contains("a"), status=0,
         check=lambda tmp: None if not os.path.islink(os.path.join(tmp, "l")) else "link kept",
         posix_only=posix_only("symlinks")),
    # --rm removes a source only after a complete output
    Case("--rm keeps the source of a failed decompression", Z, ["-d", "--rm", "bad.zst"],
         files={"bad.zst": b"\x28\xb5\x2f\xfd" + bytes(range(40))},
         stderr=Contains("bad.zst : Decoding error (36) : "), status=1, expect_files={"bad.zst": EXISTS, "bad": ABSENT}),
    Case("--rm keeps the source when the output cannot be opened", Z, ["--rm", "a", "-o", "no/dir/a.zst"],
         files={"a": TEXT}, stderr="zstd: no/dir/a.zst: No such file or directory\n", status=1,
         expect_files={"a": TEXT}),
    Case("--rm in a read-only directory keeps the source", Z, ["--rm", "ro/a"], files={"ro/a": TEXT},
         readonly=["ro"], stderr="zstd: ro/a.zst: Permission denied\n", status=1,
         expect_files={"ro/a": TEXT, "ro/a.zst": ABSENT}),
    Case("-d --rm in a read-only directory keeps the source", Z, ["-d", "--rm", "ro/a.zst"], files={"x": TEXT},
         setup=["mkdir ro", "{bin}/zstd -q x -o ro/a.zst"], readonly=["ro"], stderr="zstd: ro/a: Permission denied\n",
         status=1, expect_files={"ro/a.zst": EXISTS, "ro/a": ABSENT}),
    # an output that fails on a full device keeps the source, whether the
    # failure shows when a block is written or only when the file is closed
    Case("--rm onto a full device, failing at close", Z, ["-q", "--rm", "a", "-o", "/dev/full"], files={"a": SMALL},
         stderr="zstd: /dev/full: No space left on device \n", status=1, expect_files={"a": SMALL},
         posix_only=posix_only("dev_full")),
    # more than the output stream's 1 MiB buffer holds
    Case("--rm onto a full device, failing on a block", Z, ["-q", "--rm", "a", "-o", "/dev/full"],
         setup=["head -c 2097152 /dev/urandom > a"],
         stderr="zstd: error 70 : Write error : cannot write block : No space left on device \n", status=70,
         expect_files={"a": EXISTS}),
    Case("-d --rm onto a full device, failing at close", Z, ["-q", "-d", "--rm", "a.zst", "-o", "/dev/full"],
         files={"a": SMALL}, setup=["{bin}/zstd -q a"], stderr="zstd: /dev/full: No space left on device \n",
         status=1, expect_files={"a.zst": EXISTS},
         posix_only=posix_only("dev_full")),
    Case("-d --rm onto a full device, failing on the writer thread", Z,
         ["-q", "-d", "--rm", "a.zst", "-o", "/dev/full"], files={"a": LARGE * 4}, setup=["{bin}/zstd -q a"],
         stderr="zstd: error 70 : Write error : cannot write block : No space left on device \n", status=70,
         expect_files={"a.zst": EXISTS}),
    # the source cannot be removed: the complete output stays
    Case("--rm with a source that cannot be removed", Z, ["-q", "--rm", "ro/a", "-o", "a.zst"],
         files={"ro/a": TEXT}, readonly=["ro"], stderr="zstd: error 1 : zstd: ro/a: Permission denied \n",
         status=1, expect_files={"ro/a": TEXT, "a.zst": EXISTS}),
    Case("--rm -d with a source that cannot be removed", Z, ["-q", "-d", "--rm", "ro/a.zst", "-o", "a"],
         files={"x": TEXT}, setup=["mkdir ro", "{bin}/zstd -q x -o ro/a.zst"], readonly=["ro"],
         stderr="zstd: ro/a.zst: Permission denied \n", status=1,
         expect_files={"ro/a.zst": EXISTS, "a": TEXT}),
    # a read-only source is removed without being made writable first; the
    # output carries the source's permissions
    Case("--rm removes a read-only source", Z, ["-q", "--rm", "a"], files={"a": TEXT},
         setup=["chmod 444 a"], expect_files={"a": ABSENT, "a.zst": EXISTS}, check=file_mode("a.zst", 0o444)),
    # a chmod before the removal would follow the link to its read-only target
    Case("--rm through a link keeps the target's mode", Z, ["-q", "-f", "--rm", "l"], files={"a": TEXT},
         setup=["chmod 444 a", "ln -s a l"], expect_files={"a": TEXT, "l": ABSENT, "l.zst": EXISTS},
         check=file_mode("a", 0o444),
         posix_only=posix_only("symlinks")),
    # write errors on standard output never end with status 0
    Case("compression to a full device", Z, ["-c", "a"], files={"a": TEXT}, stdout_to="/dev/full",
         stderr="zstd: error 70 : Write error : cannot write block : No space left on device \n", status=70,
         expect_files={"a": TEXT}),
    Case("small decompression to a full device", Z, ["-dc", "a.zst"], files={"a": SMALL},
         setup=["{bin}/zstd -q a"], stdout_to="/dev/full",
         stderr=Contains("zstd: /*stdout*\\: No space left on device \n"), status=1),
    Case("large decompression to a full device fails on the writer thread", Z, ["-dc", "a.zst"],
         files={"a": LARGE}, setup=["{bin}/zstd -q a"], stdout_to="/dev/full",
         stderr="zstd: error 70 : Write error : cannot write block : No space left on device \n", status=70),
    # one output shared by several inputs: the failed close ends the run
    Case("many inputs into a full device", Z, ["-q", "-f", "a", "b", "-o", "/dev/full"],
         files={"a": TEXT, "b": SMALL},
         stderr="zstd: error 29 : Write error (No space left on device) : cannot properly close /dev/full \n",
         status=29, expect_files={"a": TEXT, "b": SMALL}),
    Case("many decompressions into a full device", Z, ["-q", "-d", "-f", "a.zst", "b.zst", "-o", "/dev/full"],
         files={"a": SMALL, "b": SMALL}, setup=["{bin}/zstd -q a b"],
         stderr="zstd: error 72 : Write error : No space left on device : cannot properly close output file \n",
         status=72, expect_files={"a.zst": EXISTS, "b.zst": EXISTS}),
    # interrupts remove the partial destination and keep the source
    Case("interrupt during compression into a file", Z, ["-19", "big", "-o", "big.zst"],
         setup=["head -c 8388608 /dev/urandom > big"], interrupt=Interrupt(1, watch="big.zst"),
         stderr=Contains("\n"), status=2, expect_files={"big": EXISTS, "big.zst": ABSENT}, timeout=60),
    # the source is a pipe that stops after a few megabytes, so the
    # interrupt lands while the output is half written
    Case("interrupt during decompression into a file", Z, ["-d", "-f", "fifo", "-o", "out"],
         setup=["head -c 8388608 /dev/urandom > big", "{bin}/zstd -q big", "mkfifo fifo",
                "((head -c 3000000 big.zst; sleep 5) > fifo &) > /dev/null 2>&1"],
         interrupt=Interrupt(1, watch="out"), stderr="\n", status=2,
         expect_files={"big.zst": EXISTS, "out": ABSENT}, timeout=60),
] + [
    # a service stop removes the partial destination too, and the process
    # ends by the signal
    Case("signal %d during compression into a file" % sig, Z, ["-19", "--rm", "big", "-o", "big.zst"],
         setup=["head -c 8388608 /dev/urandom > big"], interrupt=Interrupt(1, watch="big.zst", signal=sig),
         stderr=None, status=-sig, expect_files={"big": EXISTS, "big.zst": ABSENT}, timeout=60)
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)
] + [
    # permissions and times go to regular destinations only
    Case("a pipe as destination keeps its mode and times", Z, ["-d", "-f", "a.zst", "-o", "fifo"],
         files={"a": TEXT},
         setup=["{bin}/zstd -q a", "chmod 600 a.zst", "touch -d @1000000000 a.zst", "mkfifo -m 644 fifo",
                "(cat fifo > got 2>/dev/null &)"],
         stderr=Contains("a.zst"), status=0, check=fifo_untouched),
]
