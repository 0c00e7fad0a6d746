"""Lists of inputs: derived output names, the flat output directory and
its collision check, concatenation into one output, and the totals lines."""
from harness import ABSENT, EXISTS, Case, Contains, Match
from _fileio_data import SMALL, TEXT, decodes_with_7zz

Z = "zstd"
MK = "{bin}/zstd -q "
WARN1 = "zstd: WARNING: all input files will be processed and concatenated into a single output file: cat.zst \n"
WARN2 = "The concatenated output CANNOT regenerate original file names nor directory structure. \n"
SUFFIX = ("zstd: %s: unknown suffix (.zst/.tzst expected). Can't derive the output file name. "
          "Specify it with -o dstFileName. Ignoring.\n")

CASES = [
    Case("each input into its own name, with totals", Z, ["a", "b"], files={"a": TEXT, "b": SMALL},
         stderr=Match(r"  2 files compressed : \d+\.\d\d% \( *[0-9.]+ KiB => +[0-9.]+ KiB\)\n"),
         expect_files={"a": TEXT, "b": SMALL, "a.zst": EXISTS, "b.zst": EXISTS}),
    Case("per-file summaries at -v", Z, ["-v", "a", "b"], files={"a": TEXT, "b": SMALL},
         stderr=Contains("a                    :", "(    13 B =>     26 B, b.zst) \n", "  2 files compressed : ")),
    Case("directories with -r and --rm", Z, ["-q", "-r", "--rm", "d"], files={"d/x": TEXT, "d/e/y": SMALL},
         expect_files={"d/x": ABSENT, "d/e/y": ABSENT, "d/x.zst": EXISTS, "d/e/y.zst": EXISTS}),
    Case("decompressed names by suffix", Z, ["-d", "a.txt.zst", "b.tzst", "c.zstd"],
         files={"a.txt": "A", "b": "B", "c": "C"},
         setup=[MK + "--rm a.txt", MK + "-c b > b.tzst", MK + "-c c > c.zstd", "rm b c"],
         stderr="3 files decompressed :      3 bytes total \n",
         expect_files={"a.txt": "A", "b.tar": "B", "c": "C"}),
    Case("unknown suffixes fail, the others go on", Z, ["-d", "a.gz", "noext", ".zst", "ok.zst"],
         files={"a.gz": "x", "noext": "x", ".zst": "x", "ok": SMALL}, setup=[MK + "--rm ok"],
         stderr=SUFFIX % "a.gz" + SUFFIX % "noext" + SUFFIX % ".zst" + "1 files decompressed :     13 bytes total \n",
         status=1, expect_files={"ok": SMALL}),
    # the name test looks at the file-name part only
    Case("a directory part does not make a name long enough", Z, ["-d", "dir/.zst"], files={"dir/.zst": "x"},
         stderr=SUFFIX % "dir/.zst", status=1, expect_files={"dir/": EXISTS}),
    Case("flat output directory", Z, ["-q", "--output-dir-flat", "out", "x/a", "y/b"],
         files={"x/a": TEXT, "y/b": SMALL}, setup=["mkdir out"],
         expect_files={"out/a.zst": EXISTS, "out/b.zst": EXISTS, "x/a.zst": ABSENT}),
    Case("flat output directory collisions stop the run", Z, ["--output-dir-flat", "out", "x/a.txt", "y/a.txt"],
         files={"x/a.txt": "1", "y/a.txt": "2"}, setup=["mkdir out"],
         stderr="zstd: a.txt: multiple input files map to the same output file name\n"
                "zstd: no files were processed; --output-dir-mirror can preserve the input directory structure\n",
         status=1, expect_files={"out/a.txt.zst": ABSENT}),
    Case("flat directory decompression collisions", Z, ["-d", "--output-dir-flat", "out", "x/a.zst", "y/a.zst"],
         files={"x/a": "1", "y/a": "2"}, setup=["mkdir out", MK + "x/a y/a"],
         stderr=Contains("zstd: a: multiple input files map to the same output file name\n"), status=1,
         expect_files={"out/a": ABSENT}),
    Case("flat directory decompression", Z, ["-q", "-d", "--output-dir-flat", "out", "x/a.zst"], files={"x/a": TEXT},
         setup=["mkdir out", MK + "x/a"], expect_files={"out/a": TEXT}),
    # several inputs into one output
    Case("concatenation asks and stops on no", Z, ["a", "b", "-o", "cat.zst"], files={"a": TEXT, "b": SMALL},
         stdin="n\n", stderr=WARN1 + WARN2 + "Proceed? (y/n): Aborting... \n", status=1,
         expect_files={"cat.zst": ABSENT}),
    Case("concatenation refused at -q", Z, ["-q", "a", "b", "-o", "cat.zst"], files={"a": TEXT, "b": SMALL},
         stderr="Concatenating multiple processed inputs into a single output loses file metadata. \nAborting. \n",
         status=1, expect_files={"cat.zst": ABSENT}),
    Case("concatenation with --rm keeps the inputs", Z, ["-f", "--rm", "a", "b", "-o", "cat.zst"],
         files={"a": TEXT, "b": SMALL},
         stderr=Contains(WARN1, WARN2, "Since it's a destructive operation, input files will not be removed. \n"),
         expect_files={"a": TEXT, "b": SMALL, "cat.zst": EXISTS}),
    Case("concatenation to stdout needs no question", Z, ["-c", "a", "b"], files={"a": "A\n", "b": "B\n"},
         stdout_to="cat.zst", check=decodes_with_7zz("cat.zst", b"A\nB\n")),
    Case("concatenated output decodes to the inputs in order", Z, ["-dc", "cat.zst"],
         files={"a": TEXT, "b": SMALL}, setup=[MK + "-f a b -o cat.zst"], stdout=TEXT + SMALL),
    Case("a missing input fails, the others are processed", Z, ["-q", "a", "gone", "b"],
         files={"a": TEXT, "b": SMALL}, stderr="zstd: can't stat gone : No such file or directory -- ignored \n",
         status=1, expect_files={"a.zst": EXISTS, "b.zst": EXISTS}),
    Case("a directory input without -r is refused", Z, ["-q", "d", "a"], files={"a": SMALL}, setup=["mkdir d"],
         stderr="zstd: d is a directory -- ignored \n", status=1, expect_files={"a.zst": EXISTS}),
    Case("the dictionary is not an input", Z, ["-q", "-D", "dict", "dict", "a"], files={"dict": TEXT, "a": SMALL},
         stderr="zstd: cannot use dict as an input file and dictionary \n", status=1,
         expect_files={"a.zst": EXISTS, "dict.zst": ABSENT}),
    Case("already compressed inputs are skipped", Z, ["-q", "--exclude-compressed", "--rm", "a.zip", "b"],
         files={"a.zip": "PK", "b": SMALL}, expect_files={"a.zip": "PK", "a.zip.zst": ABSENT, "b.zst": EXISTS}),
]
