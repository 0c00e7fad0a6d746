# The instruction listing, compared in full with the addresses masked.
from harness import Case, Contains, ABSENT, EXISTS
from _listing import listing_is

BIG = "return {" + "1," * 1100 + "}\n"
TWO = {"a.lua": "x = 1\n", "b.lua": "print(x)\n"}


def P(name, args, **kw):
    kw.setdefault("argv0", "pemric")
    return Case(name, "pemric", args, **kw)


def listed(name, args, expected, **kw):
    return P(name, args, stdout_to="out.txt", check=listing_is(expected), **kw)


CASES = [
    listed("full listing of most opcodes", ["-l", "-l", "-p", "ops.lua"], "ops.listing",
           setup=["cp {here}/ops.lua ."]),
    listed("immediate comparisons, TESTSET, a nil constant, nested functions in order",
           ["-l", "-l", "-p", "more.lua"], "more.listing", setup=["cp {here}/more.lua ."]),
    listed("floats, escaped strings, all in all out", ["-l", "-l", "-p", "consts.lua"], "consts.listing",
           setup=["cp {here}/consts.lua ."]),
    listed("-l lists and writes the chunk", ["-l", "one.lua"], """
main <one.lua:0,0> (3 instructions at @1)
0+ params, 2 slots, 1 upvalue, 1 local, 0 constants, 1 function
\t1\t[1]\tVARARGPREP\t0
\t2\t[2]\tCLOSURE  \t0 0\t; @2
\t3\t[2]\tRETURN   \t1 1 1\t; 0 out

function <one.lua:1,2> (3 instructions at @2)
1 param, 2 slots, 1 upvalue, 1 local, 1 constant, 0 functions
\t1\t[2]\tGETTABUP \t1 0 0\t; _ENV "g"
\t2\t[2]\tRETURN1  \t1
\t3\t[2]\tRETURN0  \t
""", files={"one.lua": "local function f(a)\nreturn g end\n"}, expect_files={"pemric.out": EXISTS}),
    listed("standard input is named stdin", ["-l", "-p", "-"], """
main <stdin:0,0> (4 instructions at @1)
0+ params, 2 slots, 1 upvalue, 0 locals, 0 constants, 0 functions
\t1\t[1]\tVARARGPREP\t0
\t2\t[1]\tLOADI    \t0 -7
\t3\t[1]\tRETURN   \t0 2 1\t; 1 out
\t4\t[1]\tRETURN   \t0 1 1\t; 0 out
""", stdin="return -7", expect_files={"pemric.out": ABSENT}),
    listed("a stripped chunk has no source, lines, locals or upvalue names", ["-l", "-l", "-p", "s.chunk"], """
main <?:0,0> (4 instructions at @1)
0+ params, 2 slots, 1 upvalue, 0 locals, 1 constant, 0 functions
\t1\t[-]\tVARARGPREP\t0
\t2\t[-]\tGETTABUP \t0 0 0\t; - "x"
\t3\t[-]\tRETURN   \t0 2 1\t; 1 out
\t4\t[-]\tRETURN   \t1 1 1\t; 0 out
constants (1) for @1:
\t0\tS\t"x"
locals (0) for @1:
upvalues (1) for @1:
\t0\t-\t1\t0
""", files={"s.lua": "local y = x\nreturn y\n"}, setup=["{bin}/pemric -s -o s.chunk s.lua"]),
    listed("merged inputs under a (pemric) main, in command-line order", ["-l", "-p", "a.lua", "b.lua"], """
main <(pemric):0,0> (6 instructions at @1)
0+ params, 2 slots, 1 upvalue, 0 locals, 0 constants, 2 functions
\t1\t[1]\tVARARGPREP\t0
\t2\t[1]\tCLOSURE  \t0 0\t; @2
\t3\t[1]\tCALL     \t0 1 1\t; 0 in 0 out
\t4\t[2]\tCLOSURE  \t0 1\t; @3
\t5\t[2]\tCALL     \t0 1 1\t; 0 in 0 out
\t6\t[2]\tRETURN   \t0 1 1\t; 0 out

main <a.lua:0,0> (3 instructions at @2)
0+ params, 2 slots, 1 upvalue, 0 locals, 2 constants, 0 functions
\t1\t[1]\tVARARGPREP\t0
\t2\t[1]\tSETTABUP \t0 0 1k\t; _ENV "x" 1
\t3\t[1]\tRETURN   \t0 1 1\t; 0 out

main <b.lua:0,0> (5 instructions at @3)
0+ params, 2 slots, 1 upvalue, 0 locals, 2 constants, 0 functions
\t1\t[1]\tVARARGPREP\t0
\t2\t[1]\tGETTABUP \t0 0 0\t; _ENV "print"
\t3\t[1]\tGETTABUP \t1 0 1\t; _ENV "x"
\t4\t[1]\tCALL     \t0 2 1\t; 1 in 0 out
\t5\t[1]\tRETURN   \t0 1 1\t; 0 out
""", files=TWO),
    # more than 1023 list items: the count continues in the following EXTRAARG
    P("large table constructor", ["-l", "-p", "big.lua"], files={"big.lua": BIG},
      stdout=Contains("\t2\t[1]\tNEWTABLE \t0 0 76k\t; 1100\n\t3\t[1]\tEXTRAARG \t1\n",
                      "\t1074\t[1]\tSETLIST  \t0 50 1000\n",
                      "\t1125\t[1]\tSETLIST  \t0 50 26k\t; 1050\n\t1126\t[1]\tEXTRAARG \t1\n")),
    P("a listing that cannot be written stops before the chunk", ["-l", "a.lua"], files=TWO,
      stdout_to="/dev/full", stderr="pemric: cannot write stdout: No space left on device\n", status=1,
      expect_files={"pemric.out": ABSENT}),
]
