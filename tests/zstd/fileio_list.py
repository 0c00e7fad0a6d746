"""Frame listing: the table and the verbose blocks, totals, skippable
frames, and files that are empty, foreign, truncated or crafted."""
import struct

from harness import Case, Contains, Match
from _fileio_data import LARGE, SMALL

Z = "zstd"
MK = "{bin}/zstd -q "
HEAD = "Frames  Skips  Compressed  Uncompressed  Ratio  Check  Filename\n"
ROW_H = "     1      0      26   B        13   B  0.500  XXH64  h.zst\n"

CASES = [
    Case("one file", Z, ["-l", "h.zst"], files={"h": SMALL}, setup=[MK + "h"], stdout=HEAD + ROW_H),
    Case("verbose block with the stored checksum", Z, ["-lv", "h.zst"], files={"h": SMALL}, setup=[MK + "h"],
         stdout=Match(r"h\.zst \n# Zstandard Frames: 1\nDictID: 0\nWindow Size: 13 B \(13 B\)\n"
                      r"Compressed Size: 26 B \(26 B\)\nDecompressed Size: 13 B \(13 B\)\nRatio: 0\.5000\n"
                      r"Check: XXH64 [0-9a-f]{8}\n\n"),
         stderr=Contains("Zstandard CLI")),
    Case("two files with totals; checks of the totals only when all have one", Z, ["-l", "h.zst", "n.zst"],
         files={"h": SMALL}, setup=[MK + "h", MK + "--no-check -c h > n.zst"],
         stdout=HEAD + ROW_H + "     1      0      22   B        13   B  0.591   None  n.zst\n"
                "----------------------------------------------------------------- \n"
                "     2      0      48   B        26   B  0.542         2 files\n"),
    Case("unknown content size leaves the columns empty", Z, ["-l", "u.zst"], files={"h": SMALL},
         setup=["{bin}/zstd -q -c < h > u.zst"],
         stdout=HEAD + "     1      0      26   B                       XXH64  u.zst\n"),
    Case("skippable frames are counted", Z, ["-lv", "s.zst"], files={"h": SMALL},
         setup=[MK + "h", "printf 'P*M\\030\\002\\000\\000\\000ab' > s.zst", "cat h.zst >> s.zst"],
         stdout=Contains("# Zstandard Frames: 1\n# Skippable Frames: 1\n"), stderr=None),
    Case("several frames show no single checksum", Z, ["-lv", "hh.zst"], files={"h": SMALL},
         setup=[MK + "h", "cat h.zst h.zst > hh.zst"],
         stdout=Contains("# Zstandard Frames: 2\n", "Decompressed Size: 26 B (26 B)\n", "Check: XXH64\n\n"),
         stderr=None),
    Case("an empty file is not compressed", Z, ["-l", "e"], files={"e": ""},
         stdout=HEAD + 'File "e" not compressed by zstd \n',
         stderr="Error: reached end of file with incomplete frame \n", status=1),
    Case("garbage is left out of the totals", Z, ["-l", "g", "h.zst"], files={"g": "abc", "h": SMALL},
         setup=[MK + "h"],
         stdout=HEAD + 'File "g" not compressed by zstd \n' + ROW_H +
                "----------------------------------------------------------------- \n"
                "     1      0      26   B        13   B  0.500  XXH64  1 files\n",
         stderr="Error: reached end of file with incomplete frame \n", status=1),
    # a skippable frame whose stored length runs far past the end: the seek
    # distance needs 64 bits, and the scan ends instead of looping
    Case("crafted skippable length", Z, ["-l", "sk"],
         files={"sk": struct.pack("<II", 0x184D2A50, 0xFFFFFFFF) + b"0123456789"},
         stdout=HEAD + 'File "sk" is truncated \n',
         stderr="Error: seeked to position 4294967303, which is beyond file size of 18\n \n", status=1, timeout=10),
    Case("truncated skippable frame", Z, ["-l", "s"], files={"s": struct.pack("<I", 0x184D2A51) + b"\x01\x00"},
         stdout=HEAD + 'File "s" is truncated \n',
         stderr="Error: reached end of file with incomplete skippable frame \n", status=1),
    Case("cut inside an earlier block is a frame error, still listed", Z, ["-l", "cut.zst"],
         files={"big": LARGE}, setup=["{bin}/zstd -q --no-check -1 big", "head -c 2000 big.zst > cut.zst"],
         stdout=Contains(HEAD, "cut.zst\n"),
         stderr='Error while reading block header \nError while parsing "cut.zst" \n', status=1),
    Case("cut inside the last block is truncated", Z, ["-l", "cut.zst"], files={"h": SMALL},
         setup=[MK + "--no-check h", "head -c 15 h.zst > cut.zst"],
         stdout=HEAD + 'File "cut.zst" is truncated \n', stderr=Contains("Error: seeked to position "), status=1),
    Case("a listing onto a full device fails", Z, ["-l", "h.zst"], files={"h": SMALL}, setup=[MK + "h"],
         stdout_to="/dev/full", stderr=Contains("No space left on device"), status=1),
    Case("a directory is not a file", Z, ["-l", "d"], setup=["mkdir d"], stdout=HEAD,
         stderr="Error : d is not a file \n", status=1),
    Case("standard input cannot be listed", Z, ["-l", "-"],
         stderr="zstd: --list does not support reading from standard input \n", status=1),
]
