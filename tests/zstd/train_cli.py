"""Dictionary training: each trainer writes a dictionary that compresses
the samples better and that -D can decompress with; the size limit, the
dictionary ID, determinism, memory limit and the failure statuses."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import ABSENT, Case, Contains  # noqa: E402
from _samples import samples  # noqa: E402

SAMPLES = samples()
ONE = SAMPLES["samples/s007.json"]
DICT_MAGIC = b"\x37\xa4\x30\xec"
TRAINERS = [
    ("fast cover (default)", ["--train"]),
    ("cover", ["--train-cover=k=64,d=8"]),
    ("cover, optimised", ["--train-cover=steps=2"]),
    ("fast cover", ["--train-fastcover=k=64,d=8,f=18"]),
    ("legacy", ["--train-legacy=s=5"]),
]


def dictionary(max_size=None, dict_id=None):
    def check(content):
        if not content.startswith(DICT_MAGIC):
            return "no dictionary magic number"
        if max_size is not None and len(content) > max_size:
            return "size %d above %d" % (len(content), max_size)
        if dict_id is not None and struct.unpack("<I", content[4:8])[0] != dict_id:
            return "dictionary ID %d, expected %d" % (struct.unpack("<I", content[4:8])[0], dict_id)
        return None
    return check


def smaller(with_dict, without):
    def check(tmp):
        a, b = os.path.getsize(os.path.join(tmp, with_dict)), os.path.getsize(os.path.join(tmp, without))
        return None if a < b else "with dictionary %d bytes, without %d" % (a, b)
    return check


def same_files(a, b):
    def check(tmp):
        return None if open(os.path.join(tmp, a), "rb").read() == open(os.path.join(tmp, b), "rb").read() \
            else "%s and %s differ" % (a, b)
    return check


CASES = []
for label, option in TRAINERS:
    CASES.append(Case("%s writes a dictionary" % label, "zstd", option + ["-r", "samples", "-o", "dict"],
                      files=SAMPLES, stderr=Contains("Save dictionary of size "), expect_files={"dict": dictionary()}))
    CASES.append(Case("%s dictionary compresses and decompresses" % label, "zstd",
                      ["-d", "-D", "dict", "-c", "s.zst"], files=SAMPLES,
                      setup=["{bin}/zstd -q %s -r samples -o dict" % " ".join(option),
                             "{bin}/zstd -q -D dict samples/s007.json -o s.zst",
                             "{bin}/zstd -q samples/s007.json -o plain.zst"],
                      stdout=ONE, check=smaller("s.zst", "plain.zst")))

CASES += [
    Case("output name defaults to dictionary", "zstd", ["-q", "--train-cover=k=64,d=8", "-r", "samples"],
         files=SAMPLES, stderr=None, expect_files={"dictionary": dictionary()}),
    Case("size limit and dictionary ID", "zstd",
         ["-q", "--train-fastcover=k=64,d=8", "--maxdict=4096", "--dictID=1234", "-r", "samples", "-o", "d"],
         files=SAMPLES, expect_files={"d": dictionary(4096, 1234)}),
    Case("legacy respects the size limit", "zstd", ["-q", "--train-legacy", "--maxdict=2KB", "-r", "samples", "-o", "d"],
         files=SAMPLES, expect_files={"d": dictionary(2048)}),
    Case("the same command gives the same dictionary", "zstd",
         ["-q", "--train-cover=k=64,d=8", "-r", "samples", "-o", "d2"], files=SAMPLES, stderr=None,
         setup=["{bin}/zstd -q --train-cover=k=64,d=8 -r samples -o d1"], check=same_files("d1", "d2")),
    # two billion threads asked: the trainer gets the library's worker maximum
    Case("training threads are capped", "zstd", ["--train", "-T2G", "-r", "samples", "-o", "d"],
         files=SAMPLES, stderr=Contains("Warning : too many threads for training, reduced to 256 \n"),
         expect_files={"d": dictionary()}),
    Case("-qqq keeps the trainer quiet", "zstd", ["-qqq", "--train-cover=k=64,d=8", "-r", "samples", "-o", "d"],
         files=SAMPLES, stderr="", expect_files={"d": dictionary()}),
    Case("too few samples", "zstd", ["--train", "a", "b", "c", "d"],
         files={n: ONE for n in "abcd"},
         stderr=("!  Warning : nb of samples too low for proper processing !\n"
                 "!  Please provide _one file per sample_.\n"
                 "!  Alternatively, split file(s) into fixed-size samples, with --split=#\n"
                 "Error 14 : nb of samples too low\n"),
         status=14, expect_files={"dictionary": ABSENT}),
    # six samples of two bytes: enough samples, too little data for any dictionary
    Case("too little data", "zstd", ["-q", "--train", "a", "b", "c", "d", "e", "f"],
         files={n: "a\n" for n in "abcdef"}, stderr=Contains("dictionary training failed : "), status=1,
         expect_files={"dictionary": ABSENT}),
    Case("too little data for the legacy trainer", "zstd", ["-q", "--train-legacy", "a", "b", "c", "d", "e", "f"],
         files={n: "a\n" for n in "abcdef"},
         stderr="dictionary training failed : Cannot create Dictionary from provided samples \n", status=1,
         expect_files={"dictionary": ABSENT}),
    Case("splitting gives enough samples", "zstd",
         ["-q", "--train-cover=k=64,d=8", "--maxdict=2048", "--split=500", "a", "b", "c", "d", "-o", "d"],
         files={n: "".join(SAMPLES["samples/s%03d.json" % (i * 10 + k)] for k in range(10))
                for i, n in enumerate("abcd")},
         expect_files={"d": dictionary(2048)}),
    Case("empty and missing samples are skipped", "zstd",
         ["-vv", "--train-cover=k=64,d=8", "-r", "samples", "empty", "missing", "-o", "d"],
         files=dict(SAMPLES, empty=""),
         stderr=Contains("Sample file 'empty' has zero size, skipping...\n",
                         "Sample file 'missing' is unreadable or stat failed, skipping...\n",
                         "Found training data 202 files, "),
         expect_files={"d": dictionary()}),
    Case("very large samples are cut", "zstd", ["--train-cover=k=64,d=8", "-r", "samples", "big", "-o", "d"],
         files=dict(SAMPLES, big=("".join(SAMPLES.values()) * 2)[:300000]),
         stderr=Contains("!  Warning : some sample(s) are very large \n",
                         "!  As a consequence, only the first 131072 bytes of each sample are loaded \n"),
         expect_files={"d": dictionary()}),
    Case("a chunk size at the top of the range gives one sample per file", "zstd",
         ["-q", "--train-cover=k=64,d=8", "--split=18446744073709551615", "-r", "samples", "-o", "d"],
         files=SAMPLES, stderr=None, expect_files={"d": dictionary()}),
    Case("memory limit", "zstd", ["--train-cover=k=64,d=8", "-B4096", "-M1M", "big", "-o", "d"],
         files={"big": "".join(SAMPLES.values()) * 16},
         stderr=Contains("!  Warning : setting manual memory limit for dictionary training data at 1 MB \n",
                         "Training samples set too large (2 MB); training on 1 MB only...\n"),
         expect_files={"d": dictionary()}),
    Case("fast cover search with f beyond its bound fails cleanly", "zstd",
         ["-q", "--train-fastcover=f=64", "-r", "samples", "-o", "d"], files=SAMPLES,
         stderr="dictionary training failed : Parameter is out of bound \n", status=1, expect_files={"d": ABSENT}),
    # -c names standard output: no file named after the marker appears
    Case("-c writes the dictionary to standard output", "zstd",
         ["-q", "--train-cover=k=64,d=8", "--maxdict=4096", "-c", "-r", "samples"], files=SAMPLES,
         stdout_to="out", stdout=None, expect_files={"out": dictionary(4096), "dictionary": ABSENT}),
    Case("-c onto a full device fails", "zstd", ["-q", "--train-cover=k=64,d=8", "-c", "-r", "samples"],
         files=SAMPLES, stdout_to="/dev/full", stdout=None, stderr=Contains("Error 4 : /*stdout*\\ : write error\n"), status=4),
    # with the file-size limit (and its signal ignored) the dictionary cannot be written whole
    Case("a dictionary that cannot be written whole is not left behind", "/bin/sh",
         ["-c", "ulimit -f 0; trap '' XFSZ; exec {bin}/zstd -q --train-cover=k=64,d=8 -r samples -o d"],
         files=SAMPLES, stderr=Contains("Error 4 : d : write error\n"), status=4, expect_files={"d": ABSENT}),
    Case("output in a missing directory", "zstd", ["-q", "--train-cover=k=64,d=8", "-r", "samples", "-o", "no/d"],
         files=SAMPLES, stderr=Contains("Error 3 : cannot open no/d \n"), status=3),
]
