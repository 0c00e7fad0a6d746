# The compiler's command line: refusals, -v, -o and the default "pemric.out".
from harness import Case, ABSENT, EXISTS, library_text

BANNER = library_text("lua.h", "LUA_COPYRIGHT") + "\n"
USAGE = """usage: pemric [options] [filenames]
Available options are:
  -l       list (use -l -l for full listing)
  -o name  output to file 'name' (default is "pemric.out")
  -p       parse only
  -s       strip debug information
  -v       show version information
  --       stop handling options
  -        stop handling options and process stdin
"""
SRC = {"a.lua": "print('a')\n"}


def P(name, args, **kw):
    kw.setdefault("argv0", "pemric")
    return Case(name, "pemric", args, **kw)


def refused(name, args, first_line, **kw):
    return P(name, args, stderr="pemric: " + first_line + "\n" + USAGE, status=1, **kw)


CASES = [
    refused("no words at all", [], "no input files given"),
    refused("-s alone names no input", ["-s"], "no input files given"),
    refused("letters are not combined", ["-ls", "a.lua"], "unrecognized option '-ls'", files=SRC),
    refused("-o as the last word", ["-o"], "'-o' needs argument"),
    refused("-o with an empty word", ["-o", "", "a.lua"], "'-o' needs argument", files=SRC),
    refused("-o followed by an option", ["-o", "-x", "a.lua"], "'-o' needs argument", files=SRC),
    refused("a refusal comes before -v prints", ["-v", "-q"], "unrecognized option '-q'"),
    P("usage names the invocation", ["-x"], argv0="./pc",
      stderr="./pc: unrecognized option '-x'\n" + USAGE.replace("usage: pemric", "usage: ./pc"), status=1),

    P("-v alone", ["-v"], stdout=BANNER),
    P("-v -v prints once", ["-v", "-v"], stdout=BANNER),
    P("-v -- prints and stops", ["-v", "--"], stdout=BANNER),
    P("-v with an input compiles it", ["-v", "a.lua"], files=SRC, stdout=BANNER,
      expect_files={"pemric.out": EXISTS}),
    P("-v to a full device fails", ["-v"], stdout_to="/dev/full",
      stderr="pemric: cannot write stdout: No space left on device\n", status=1),
    P("after -- a -v is an input", ["--", "-v"],
      stderr="pemric: cannot open -v: No such file or directory\n", status=1),
    P("an option after the input is an input", ["a.lua", "-l"], files=SRC,
      stderr="pemric: cannot open -l: No such file or directory\n", status=1, expect_files={"pemric.out": ABSENT}),

    P("-p alone loads pemric.out and writes nothing", ["-p"], files={"pemric.out": "return 1\n"},
      expect_files={"pemric.out": "return 1\n"}),
    P("-p alone without pemric.out", ["-p"],
      stderr="pemric: cannot open pemric.out: No such file or directory\n", status=1),
    P("-l alone lists pemric.out", ["-l"], files={"pemric.out": "return 1\n"},
      stdout=__import__("harness").Contains("\nmain <pemric.out:0,0> (4 instructions at "),
      expect_files={"pemric.out": "return 1\n"}),
    P("-p with an input writes nothing", ["-p", "a.lua"], files=SRC, expect_files={"pemric.out": ABSENT}),
    P("-p reports a syntax error", ["-p", "bad.lua"], files={"bad.lua": "x = = 1\n"},
      stderr="pemric: bad.lua:1: unexpected symbol near '='\n", status=1),
]
