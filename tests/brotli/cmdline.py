"""The command line: help and version, every parser refusal with its text,
the consistency refusals, the invocation names and the option limit."""
from harness import Case, ABSENT, EXISTS
from _brotli import B, help_text, text, stored_stream

HELP = help_text()
A = {"a.txt": text(3000)}


def refused(name, args, message, **kw):
    """A refusal: its message (if any), then the help text, status 1."""
    kw.setdefault("stderr", (message + "\n" if message else "") + HELP)
    return Case(name, B, args, status=1, **kw)


CASES = [
    Case("help on standard output", B, ["-h"], stdout=HELP),
    Case("long help ends the scan", B, ["--help", "-x", "--bogus"], stdout=HELP),
    Case("version", B, ["-V", "-x"], stdout="brotli 1.2.1\n"),
    Case("long version", B, ["--version"], stdout="brotli 1.2.1\n"),
    Case("help to a full device fails", B, ["-h"], stdout_to="/dev/full",
         stderr="failed to write output [con]: No space left on device\n", status=1),
    Case("version to a full device fails", B, ["-V"], stdout_to="/dev/full",
         stderr="failed to write output [con]: No space left on device\n", status=1),

    # parser messages, each followed by the help text
    refused("value glued to -q", ["-q5", "a.txt"], "expected parameter for argument -q"),
    refused("value option not last in group", ["-qv", "5"], "expected parameter for argument -q"),
    refused("value option as last word", ["a.txt", "-o"], "expected parameter for argument -o"),
    refused("empty value word", ["-o", "", "a.txt"], "expected parameter for argument -o"),
    refused("quality twice", ["-q", "5", "-9"], "quality already set"),
    refused("best after digit", ["-9", "--best"], "quality already set"),
    refused("Z after quality", ["--quality=3", "-Z"], "quality already set"),
    refused("leading zero quality", ["-q", "012"], "error parsing quality value [012]"),
    refused("quality above 11", ["-q", "12"], "error parsing quality value [12]"),
    refused("quality with a sign", ["-q", "+5"], "error parsing quality value [+5]"),
    refused("window below minimum", ["-w", "9"], "lgwin parameter (9) smaller than the minimum (10)"),
    refused("window above 24", ["-w", "25"], "error parsing lgwin value [25]"),
    refused("large window above 30", ["--large_window=31"], "error parsing lgwin value [31]"),
    refused("large window below minimum", ["--la=5"], "lgwin parameter (5) smaller than the minimum (10)"),
    refused("window twice", ["-w", "10", "--lgwin=11"], "lgwin parameter already set"),
    refused("long value option without value", ["--comment"], "must pass the parameter as --comment=value"),
    # the message repeats the word as given, "=" included
    refused("long option with empty value", ["--quality="], "must pass the parameter as --quality==value"),
    refused("unknown long flag", ["--frobnicate"], "must pass the parameter as --frobnicate=value"),
    refused("flag given a value", ["--best=1"], "invalid parameter: [best=1]"),
    refused("unknown long key", ["--zap=1"], "invalid parameter: [zap=1]"),
    refused("stdout twice", ["-cc"], "write to standard output already set"),
    refused("output after stdout", ["-c", "-o", "x"], "write to standard output already set (-o)"),
    refused("long output after stdout", ["--stdout", "--output=x"],
            "write to standard output already set (--output)"),
    refused("decompress then test", ["-d", "-t"], "command already set when parsing -t"),
    refused("test then long decompress", ["-t", "--decompress"],
            "command already set when parsing --decompress"),
    refused("decompress then long test", ["-d", "--test"], "command already set when parsing --test"),
    refused("test then decompress", ["-td"], "command already set when parsing -d"),
    refused("force twice", ["-ff"], "force output overwrite already set"),
    refused("rm and keep", ["-j", "--keep"], "argument --rm / -j or --keep / -k already set"),
    refused("no-copy-stat twice", ["-n", "--no-copy-stat"], "argument --no-copy-stat / -n already set"),
    refused("squash twice", ["-s", "--squash"], "argument --squash / -s already set"),
    refused("verbose twice", ["-vv"], "argument --verbose / -v already set"),
    refused("concatenated twice", ["-dK", "--concatenated"], "argument -K / --concatenated already set"),
    refused("comment twice", ["-C", "Zm9v", "--comment=YmFy"], "comment already set"),
    refused("comment not base64", ["-C", "Zm9v!"], "invalid base64-encoded comment"),
    refused("comment of 81 bytes", ["-C", "QUFB" * 27], "invalid base64-encoded comment"),
    refused("comment data after padding", ["-C", "Zm9=v"], "invalid base64-encoded comment"),
    refused("dictionary twice", ["-D", "a", "--dictionary=b"], "dictionary path already set"),
    refused("suffix twice", ["-S", ".a", "--suffix=.b"], "suffix already set"),
    refused("unknown short option", ["-9x"], "invalid argument -x"),
    refused("unknown option before help", ["-x", "-h"], "invalid argument -x"),

    # consistency refusals print only the help text
    refused("stdout with two inputs", ["-c", "a", "b"], None),
    refused("test with stdout", ["-t", "-c", "a.br"], None),
    refused("test with output", ["-t", "-o", "x", "a.br"], None),
    refused("squash with stdout", ["-s", "-c", "a"], None),
    refused("suffix with a slash", ["-S", "a/b", "a"], None),
    refused("suffix with a backslash", ["-S", "a\\b", "a"], None),
    refused("concatenated without decompress", ["-K", "a"], None),
    refused("concatenated with comment", ["-d", "-K", "-C", "Zm9v", "a.br"], None),
    Case("refusal touches no input", B, ["-c", "a.txt", "a.txt"], files=A, status=1, stderr=HELP,
         expect_files={"a.txt": A["a.txt"], "a.txt.br": ABSENT}),

    # accepted forms with a visible effect
    Case("value option closing a group", B, ["-9kfo", "out.br", "a.txt"], files=A,
         expect_files={"a.txt": A["a.txt"], "out.br": EXISTS}),
    Case("coalesced flags compress", B, ["-9kf", "a.txt"], files=A,
         expect_files={"a.txt": A["a.txt"], "a.txt.br": EXISTS}),
    Case("output then stdout writes the output file", B, ["-o", "x.br", "-c", "a.txt"], files=A,
         expect_files={"x.br": EXISTS}),
    Case("later output wins", B, ["-o", "a.br", "-o", "b.br", "a.txt"], files=A,
         expect_files={"a.br": ABSENT, "b.br": EXISTS}),
    Case("leading part of a long key", B, ["--qual=1", "--l=16", "--o=x.br", "--suf=.y", "a.txt"],
         files=A, expect_files={"x.br": EXISTS, "a.txt.y": ABSENT}),
    Case("words after -- are inputs", B, ["-f", "--", "-v", "--"],
         files={"-v": text(100), "--": text(50)}, expect_files={"-v.br": EXISTS, "--.br": EXISTS}),
    Case("empty words are skipped", B, ["", "a.txt", ""], files=A, expect_files={"a.txt.br": EXISTS}),

    # the option table holds 24 recorded words, empty ones included
    Case("recorded words up to the limit", B, [""] * 22 + ["a.txt", "-o", "out.br"], files=A,
         expect_files={"out.br": EXISTS}),
    refused("empty words count against the limit", [""] * 23 + ["a.txt"], "too many options passed",
            files=A, expect_files={"a.txt.br": ABSENT}),
    refused("too many options", [""] * 20 + ["-f", "-k", "-n", "a.txt"], "too many options passed"),

    # invocation names
    Case("unbrotli decompresses", B, ["a.br"], argv0="/opt/tools/unbrotli", files={"a.br": stored_stream(b"hi\n")},
         expect_files={"a": b"hi\n"}),
    Case("unbrotli.exe after a backslash", B, ["a.br"], argv0="C:\\tools\\unbrotli.exe",
         files={"a.br": stored_stream(b"hi\n")}, expect_files={"a": b"hi\n"}),
    Case("brcat writes concatenated streams to stdout", B, ["ab.br"], argv0="brcat",
         files={"ab.br": stored_stream(b"one\n") + stored_stream(b"two\n")}, stdout=b"one\ntwo\n",
         expect_files={"ab": ABSENT}),
    Case("brcat.exe reads standard input", B, [], argv0="brcat.exe", stdin=stored_stream(b"in\n"),
         stdout=b"in\n"),
    refused("brcat with stdout again", ["-c"], "write to standard output already set",
            argv0="brcat", stderr="write to standard output already set\n" + help_text("brcat")),
    refused("brcat with concatenated again", ["-K"], "",
            argv0="brcat", stderr="argument -K / --concatenated already set\n" + help_text("brcat")),
    refused("brcat with test", ["-t"], "", argv0="brcat",
            stderr="command already set when parsing -t\n" + help_text("brcat")),
    refused("brcat with two inputs", ["a.br", "b.br"], "", argv0="brcat", stderr=help_text("brcat")),
    refused("unbrotli with decompress again", ["-d"], "", argv0="unbrotli",
            stderr="command already set when parsing -d\n" + help_text("unbrotli")),
    Case("a longer name is no alias", B, ["a.txt"], argv0="brcatter", files=A,
         expect_files={"a.txt.br": EXISTS}),
]
