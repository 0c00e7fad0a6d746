"""Texts shared by the ferrow tables."""

USAGE_LINES = [
    "usage:",
    "  {p} [OPTIONS] [FILE ...]",
    "  {p} -h|--help",
    "  {p} -v|--version",
    "",
    "ferrow - Determines if an XML document is well-formed",
    "",
    "positional arguments:",
    "  FILE           file to process (default: STDIN)",
    "",
    "input control arguments:",
    "  -s             print an error if the document is not [s]tandalone",
    "  -n             enable [n]amespace processing",
    "  -p             enable processing of external DTDs and [p]arameter entities",
    "  -x             enable processing of e[x]ternal entities",
    "                 (CAREFUL! This makes ferrow vulnerable to external entity attacks (XXE).)",
    "  -e ENCODING    override any in-document [e]ncoding declaration",
    "  -w             enable support for [W]indows code pages",
    "  -r             disable memory-mapping and use [r]ead calls instead",
    "  -g BYTES       buffer size to request per call pair to XML_[G]etBuffer and read (default: 8 KiB)",
    "  -k             when processing multiple files, [k]eep processing after first file with error, and make the last error determine the exit code.",
    "",
    "output control arguments:",
    "  -d DIRECTORY   output [d]estination directory",
    "  -c             write a [c]opy of input XML, not canonical XML",
    "  -m             write [m]eta XML, not canonical XML",
    "  -t             write no XML output for [t]iming of plain parsing",
    "  -N             enable adding doctype and [n]otation declarations",
    "",
    "amplification attack protection (e.g. billion laughs):",
    "  NOTE: If you ever need to increase these values for non-attack payload, please file a bug report.",
    "",
    "  -a FACTOR      set maximum tolerated [a]mplification factor (default: 100.0)",
    "  -b BYTES       set number of output [b]ytes needed to activate (default: 8 MiB/64 MiB)",
    "                 (values below 64 KiB can make every document fail: the parser's own buffers count)",
    "",
    "reparse deferral:",
    "  -q             disable reparse deferral, and allow [q]uadratic parse runtime with large tokens",
    "",
    "info arguments:",
    "  -h, --help     show this [h]elp message and exit",
    "  -v, --version  show program's [v]ersion number and exit",
    "",
    "environment variables:",
    "  EXPAT_ACCOUNTING_DEBUG=(0|1|2|3)",
    "                 Control verbosity of accounting debugging (default: 0)",
    "  EXPAT_ENTITY_DEBUG=(0|1|2)",
    "                 Control verbosity of entity debugging (default: 0)",
    "  EXPAT_ENTROPY_DEBUG=(0|1)",
    "                 Control verbosity of entropy debugging (default: 0)",
    "  EXPAT_MALLOC_DEBUG=(0|1|2)",
    "                 Control verbosity of allocation tracker (default: 0)",
    "",
    "exit status:",
    "  0              the input files are well-formed and the output (if requested) was written successfully",
    "  1              could not allocate data structures, signals a serious problem with execution environment",
    "  2              one or more input files were not well-formed",
    "  3              one or more output files could not be written",
    "  4              command-line argument error",
    "",
    "ferrow is free software, distributed under the MIT license.",
    "Please report problems at the Tolvane issue tracker.",
]


def usage(prog="{bin}/ferrow"):
    return "".join(line.replace("{p}", prog) + "\n" for line in USAGE_LINES)


ERANGE = ": Numerical result out of range\n"
BAD_G = ("invalid buffer size (needs an integer from 1 to INT_MAX i.e. 2,147,483,647 (2^31-1) "
         "on most platforms)" + ERANGE)
BIG_G = ("buffer size too large for the parser (needs an integer from 1 to 1,073,740,800 "
         "(2^30 minus the parser's 1 KiB of context))" + ERANGE)
BAD_B = "invalid ignore threshold (needs an integer from 0 to 2^64-1)" + ERANGE
BAD_A = "invalid amplification limit (needs a floating point number greater or equal than 1.0)" + ERANGE

GOOD = "<a b='2'>text</a>\n"
BAD = "<a>\n<b>\n</c>\n"  # mismatched tag at line 3, column 2
BAD_REPORT = "{f}:3:2: mismatched tag\n"
