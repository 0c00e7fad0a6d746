# Hand-made precompiled chunks: the listing checks every index it takes from
# an instruction and prints "?" for what is out of range; line tables that do
# not fit the code give no lines.  (Run under the sanitizer build too.)
from harness import Case
from _chunk import Fn, chain, chunk, header, iABC, ivABC, iABx, iAx, string, varint
from _listing import listing_is

# opcode numbers used here
LOADK, LOADKX, GETUPVAL, GETTABUP, SETTABUP, NEWTABLE = 3, 4, 9, 11, 15, 19
MMBIN, MMBINK, EQK, CLOSURE, ERRNNIL, RETURN0, EXTRAARG = 46, 48, 60, 79, 82, 71, 84

SINGLE = Fn([iABC(RETURN0)], constants=[7], upvalues=[(1, 0)], params=1, stack=1, flag=0,
            protos=[Fn([iABC(RETURN0)], line=1, last=1, flag=0, source=None)],
            locals_=[("v", 0, 1)], upnames=["_ENV"])

BAD_INDICES = Fn([
    iABx(LOADK, 0, 100),            # constant 100 of 1
    iABC(GETUPVAL, 0, 9),           # upvalue 9 of 1
    iABC(GETTABUP, 0, 7, 5),        # upvalue and constant out of range
    iABC(SETTABUP, 9, 10, 11, 1),
    iABC(MMBIN, 0, 1, 200),         # event 200 of 25
    iABC(MMBINK, 0, 9, 30, 1),
    iABC(EQK, 0, 50, k=1),
    iABx(CLOSURE, 0, 5),            # no nested functions at all
    iABx(ERRNNIL, 0, 77),
    iAx(EXTRAARG, 1 << 24),
    iABx(LOADKX, 0),                # its constant index is in the next word
    iAx(EXTRAARG, 99),
    127 | 3 << 7,                   # not an opcode
    ivABC(NEWTABLE, 0, 1, 2),      # the last word: no next word to read
], constants=["k"], upvalues=[(1, 0)], upnames=[None], locals_=[(None, 0, 99)],
   lineinfo=[1, 1, 1])             # shorter than the code

# what the compiler writes only for huge functions: a constant index past
# Bx in the EXTRAARG that follows, and a global name with no constant index
RARE = Fn([iABx(LOADKX, 0), iAx(EXTRAARG, 1), iABx(ERRNNIL, 0, 0), iABx(ERRNNIL, 1, 2), iABC(RETURN0)],
          constants=["a", 2.0], lineinfo=[1, 0, 1, 0, 1])

# absolute line entries that point outside the code, or too few of them
BAD_LINES = Fn([iABC(RETURN0)] * 3, abslineinfo=[(-5, 10)])
FEW_ABS = Fn([iABC(RETURN0)] * 300, lineinfo=[-0x80] + [0] * 299, abslineinfo=[(0, 4)])


def nested_all(depth):
    """A check: the listing in out.txt shows the main function, then `depth`
    nested functions, each one level deeper than the one before."""
    def check(tmp):
        with open(tmp + "/out.txt") as f:
            text = f.read()
        headers = [line for line in text.split("\n") if line.startswith(("main <", "function <"))]
        counts = [line for line in text.split("\n") if line.endswith(" constants, 1 function")]
        if not text.startswith("\nmain <d:0,0> (1 instruction at ") or len(headers) != depth + 1 \
                or len(counts) != depth or not text.endswith(" 0 functions\n\t1\t[1]\tRETURN0  \t\n"):
            return "listing of %d nested functions is not whole: %d headers, ends %r" % (
                depth, len(headers), text[-80:])
        return None
    return check


def hand(name, fn, expected, args=("-l", "-l", "-p"), data=None):
    return Case(name, "pemric", list(args) + ["x.chunk"], argv0="pemric",
                files={"x.chunk": data if data is not None else chunk(fn)},
                stdout_to="out.txt", check=listing_is(expected))


# long strings (past the library's short-string length) whose terminating
# byte in the chunk is not a zero: the loader keeps the chunk's byte
UPNAME, LOCNAME, SOURCE = "u" * 50, "v" * 45, "=" + "s" * 60
UNENDED = Fn([iABC(GETUPVAL, 0, 0), iABC(SETTABUP, 0, 1, 0), iABC(RETURN0)], upvalues=[(1, 0)],
             upnames=[UPNAME], locals_=[(LOCNAME, 0, 2)], source=SOURCE)
UNENDED_CHUNK = chunk(UNENDED)
for text in (UPNAME, LOCNAME, SOURCE):
    UNENDED_CHUNK = UNENDED_CHUNK.replace(text.encode() + b"\0", text.encode() + b"#")


# sizes stated far beyond the bytes that follow them: a source name of
# 2^62 bytes, and a function of 2^31-1 instructions
HUGE_NAME = chunk(Fn([iABC(RETURN0)], source="=hand")).replace(string("=hand"), varint(1 << 62) + b"=hand")
HUGE_CODE = bytes(header(0) + varint(0) + varint(0) + bytes([0, 1, 2]) + varint(0x7FFFFFFF) + bytes(64))
TRUNCATED = "pemric: x.chunk: bad binary format (truncated chunk)\n"

CASES = [
    Case("a string larger than the chunk is refused at once", "pemric", ["-l", "x.chunk"], argv0="pemric",
         files={"x.chunk": HUGE_NAME}, stderr=TRUNCATED, status=1),
    Case("code larger than the chunk is refused at once", "pemric", ["-l", "x.chunk"], argv0="pemric",
         files={"x.chunk": HUGE_CODE}, stderr=TRUNCATED, status=1),
    Case("the same from standard input", "pemric", ["-l", "-"], argv0="pemric", stdin=HUGE_NAME,
         stderr="pemric: stdin: bad binary format (truncated chunk)\n", status=1),
    hand("every count at one is singular", SINGLE, """
main <hand:0,0> (1 instruction at @1)
1 param, 1 slot, 1 upvalue, 1 local, 1 constant, 1 function
\t1\t[1]\tRETURN0  \t
constants (1) for @1:
\t0\tI\t7
locals (1) for @1:
\t0\tv\t1\t2
upvalues (1) for @1:
\t0\t_ENV\t1\t0

function <?:1,1> (1 instruction at @2)
0 params, 2 slots, 0 upvalues, 0 locals, 0 constants, 0 functions
\t1\t[2]\tRETURN0  \t
constants (0) for @2:
locals (0) for @2:
upvalues (0) for @2:
"""),
    hand("indices out of range print placeholders", BAD_INDICES, """
main <hand:0,0> (14 instructions at @1)
0+ params, 2 slots, 1 upvalue, 1 local, 1 constant, 0 functions
\t1\t[-]\tLOADK    \t0 100\t; ?
\t2\t[-]\tGETUPVAL \t0 9\t; ?
\t3\t[-]\tGETTABUP \t0 7 5\t; ? ?
\t4\t[-]\tSETTABUP \t9 10 11k\t; ? ? ?
\t5\t[-]\tMMBIN    \t0 1 200\t; ?
\t6\t[-]\tMMBINK   \t0 9 30 1\t; ? ? flip
\t7\t[-]\tEQK      \t0 50 1\t; ?
\t8\t[-]\tCLOSURE  \t0 5\t; ?
\t9\t[-]\tERRNNIL  \t0 77\t; ?
\t10\t[-]\tEXTRAARG \t16777216
\t11\t[-]\tLOADKX   \t0\t; ?
\t12\t[-]\tEXTRAARG \t99
\t13\t[-]\t?127     \t
\t14\t[-]\tNEWTABLE \t0 1 2\t; ?
constants (1) for @1:
\t0\tS\t"k"
locals (1) for @1:
\t0\t-\t1\t100
upvalues (1) for @1:
\t0\t-\t1\t0
"""),
    hand("names are printed by their length", UNENDED, """
main <%s:0,0> (3 instructions at @1)
0+ params, 2 slots, 1 upvalue, 1 local, 0 constants, 0 functions
\t1\t[1]\tGETUPVAL \t0 0\t; %s
\t2\t[2]\tSETTABUP \t0 1 0\t; %s ?
\t3\t[3]\tRETURN0  \t
constants (0) for @1:
locals (1) for @1:
\t0\t%s\t1\t3
upvalues (1) for @1:
\t0\t%s\t1\t0
""" % (SOURCE[1:], UPNAME, UPNAME, LOCNAME, UPNAME), data=UNENDED_CHUNK),
    hand("LOADKX takes its constant from the EXTRAARG, ERRNNIL 0 has no name", RARE, """
main <hand:0,0> (5 instructions at @1)
0+ params, 2 slots, 0 upvalues, 0 locals, 2 constants, 0 functions
\t1\t[1]\tLOADKX   \t0\t; 2.0
\t2\t[1]\tEXTRAARG \t1
\t3\t[2]\tERRNNIL  \t0 0\t; ?
\t4\t[2]\tERRNNIL  \t1 2\t; 2.0
\t5\t[3]\tRETURN0  \t
""", args=["-l", "-p"]),
    hand("absolute lines outside the code", BAD_LINES, """
main <hand:0,0> (3 instructions at @1)
0+ params, 2 slots, 0 upvalues, 0 locals, 0 constants, 0 functions
\t1\t[-]\tRETURN0  \t
\t2\t[-]\tRETURN0  \t
\t3\t[-]\tRETURN0  \t
""", args=["-l", "-p"]),
    Case("too few absolute lines for the code", "pemric", ["-l", "-p", "x.chunk"], argv0="pemric",
         files={"x.chunk": chunk(FEW_ABS)}, stdout=__import__("harness").Contains("\t300\t[-]\tRETURN0  \t\n")),
    # far deeper than any source can nest, and deeper than the process stack
    # would allow a recursive listing to go
    Case("functions nested 30000 deep are all listed", "pemric", ["-l", "-p", "x.chunk"], argv0="pemric",
         files={"x.chunk": chain(30000)}, stdout_to="out.txt", check=nested_all(30000)),
]
