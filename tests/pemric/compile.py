# Compiling, stripping and merging.  Chunks are checked by running them with
# the project's own interpreter: pemric runs in the set-up, lua is the case.
from harness import Case, ABSENT, EXISTS, Match, posix_only, pv

A = {"a.lua": "print('a', ...)\nx = 1\n", "b.lua": "print('b', x)\nreturn 'ignored'\n",
     "c.lua": "print('c')\n", "e.lua": "local t = nil\nt.x = 1\n"}
# a function whose only upvalue, the environment, is the second upvalue of
# its enclosing function: as a main function its upvalue index is 1
DUMP_INNER = ("local a = 1 local function outer() local x = a return function() print('inner', g) end end "
              "io.open('inner.chunk', 'wb'):write(string.dump(outer()))")
DUMP_TWO = ("local a, b = 1, 2 io.open('two.chunk', 'wb'):write(string.dump(function() print(a + b) end))")


def P(name, args, **kw):
    kw.setdefault("argv0", "pemric")
    return Case(name, "pemric", args, **kw)


def run(name, compile_args, lua_args=("pemric.out",), files=A, setup=(), **kw):
    """Compiles with pemric in the set-up, then runs the chunk with lua."""
    cmd = "{bin}/pemric " + " ".join(compile_args)
    return Case(name, "lua", list(lua_args), argv0="lua", files=files, setup=list(setup) + [cmd], **kw)


def is_chunk(data):
    return None if data.startswith(b"\x1bLua\x55\x00") else "not a precompiled chunk"


# A write that fails on a regular file: the file-size limit makes the output
# file refuse its fifth kilobyte (with the signal ignored, the write fails).
LIMITED = ("bash -c \"trap '' XFSZ; ulimit -f 4; {bin}/pemric -o out.chunk big.lua 2> err.txt; "
           "echo \\$? > status.txt\"")
BIG = "t = {" + ", ".join("'s%d'" % i for i in range(3000)) + "}\n"
# the same limit on rewriting a precompiled input in place
IN_PLACE = ("{bin}/pemric -o big.chunk big.lua && cp big.chunk big.orig && "
            "bash -c \"trap '' XFSZ; ulimit -f 4; {bin}/pemric -s -o big.chunk big.chunk 2> err.txt; "
            "echo \\$? > status.txt\"")


def unchanged_alone(tmp):
    """A check: big.chunk is as it was and nothing was left beside it."""
    import os
    if not os.path.exists(os.path.join(tmp, "big.chunk")):
        return "big.chunk was removed"
    with open(os.path.join(tmp, "big.chunk"), "rb") as a, open(os.path.join(tmp, "big.orig"), "rb") as b:
        if a.read() != b.read():
            return "big.chunk was changed"
    left = [n for n in os.listdir(tmp) if n.startswith("big.chunk.")]
    return "left behind: %s" % left if left else None


def still_link(tmp):
    import os
    return None if os.path.islink(os.path.join(tmp, "link.chunk")) else "link.chunk is no longer a link"

CASES = [
    run("one input runs with its arguments", ["a.lua"], ["pemric.out", "x", "y"], stdout="a\tx\ty\n"),
    run("two inputs run in order, sharing globals, without arguments", ["a.lua", "b.lua"],
        ["pemric.out", "x"], stdout="a\nb\t1\n"),
    run("three inputs", ["c.lua", "a.lua", "b.lua"], stdout="c\na\nb\t1\n"),
    run("-o names the output", ["-o", "out.chunk", "c.lua"], ["out.chunk"], stdout="c\n"),
    run("line numbers survive compiling", ["e.lua"],
        stderr="lua: e.lua:2: attempt to index a nil value (local 't')\n"
               "stack traceback:\n\te.lua:2: in main chunk\n\t[C]: in ?\n", status=1),
    run("-s strips the debug information", ["-s", "e.lua"],
        stderr="lua: ?:?: attempt to index a nil value\n"
               "stack traceback:\n\t?: in main chunk\n\t[C]: in ?\n", status=1),
    run("a precompiled input is written back", ["-o", "again.chunk", "pemric.out"], ["again.chunk"],
        setup=["{bin}/pemric e.lua"], stdout="", stderr=Match(r"lua: e\.lua:2: .*"), status=1),
    run("a precompiled input is stripped", ["-s", "-o", "again.chunk", "pemric.out"], ["again.chunk"],
        setup=["{bin}/pemric e.lua"], stderr=Match(r"lua: \?:\?: .*"), status=1),
    run("a precompiled input merges with a source", ["-o", "m.chunk", "c.chunk", "a.lua"], ["m.chunk"],
        setup=["{bin}/pemric -o c.chunk c.lua"], stdout="c\na\n"),
    Case("standard input as an input", "pemric", ["-o", "in.chunk", "-"], argv0="pemric",
         stdin="print('from stdin')\n", expect_files={"in.chunk": is_chunk}),
    run("an upvalue of a merged chunk comes from the enclosing function", ["inner.chunk", "c.lua"],
        ["-e", "g = 'G'", "pemric.out"], setup=["{bin}/lua -e \"" + DUMP_INNER + "\""], stdout="inner\tG\nc\n"),
    run("a chunk with two upvalues still compiles alone", ["two.chunk"],
        setup=["{bin}/lua -e \"" + DUMP_TWO + "\""], stderr=Match(r"lua: .*attempt to perform arithmetic.*"),
        status=1),
    P("a chunk with two upvalues is not merged", ["two.chunk", "c.lua"], files=A,
      setup=["{bin}/lua -e \"" + DUMP_TWO + "\""],
      stderr="pemric: cannot merge two.chunk: its main function has 3 upvalues\n", status=1,
      expect_files={"pemric.out": ABSENT}),

    P("the output is a precompiled chunk", ["-o", "out.chunk", "a.lua"], files=A, expect_files={"out.chunk": is_chunk}),
    P("a failing input stops before the next and before the output",
      ["-o", "out.chunk", "a.lua", "bad.lua", "missing.lua"],
      files=dict(A, **{"bad.lua": "x = = 1\n", "out.chunk": "old contents"}),
      stderr="pemric: bad.lua:1: unexpected symbol near '='\n", status=1,
      expect_files={"out.chunk": "old contents"}),
    P("no output is created for a missing input", ["nothere.lua"],
      stderr="pemric: cannot open nothere.lua: No such file or directory\n", status=1,
      expect_files={"pemric.out": ABSENT}),
    P("-o - writes the chunk to standard output", ["-o", "-", "c.lua"], files=A,
      stdout=Match("\x1bLua\x55\x00.*"), expect_files={"pemric.out": ABSENT}),
    P("-o - to a full device", ["-o", "-", "c.lua"], files=A, stdout_to="/dev/full",
      stderr="pemric: cannot write stdout: No space left on device\n", status=1),
    P("a named device that fails is reported and not removed", ["-o", "/dev/full", "c.lua"], files=A,
      stderr="pemric: cannot write /dev/full: No space left on device\n", status=1,
      check=lambda tmp: None if __import__("os").path.exists("/dev/full") else "/dev/full was removed"),
    P("an output that cannot be opened", ["-o", "no/such.chunk", "c.lua"], files=A,
      stderr="pemric: cannot open no/such.chunk: No such file or directory\n", status=1),
    P("an output in a read-only directory", ["-o", "ro/out.chunk", "c.lua"], files=A, setup=["mkdir ro"],
      readonly=["ro"], stderr="pemric: cannot open ro/out.chunk: Permission denied\n", status=1),
    # pemric runs in the set-up under the limit; the case only runs an empty chunk
    Case("a regular output that fails to write is removed", "lua", ["-e", ""], files={"big.lua": BIG},
         setup=[LIMITED], expect_files={"out.chunk": ABSENT, "status.txt": "1\n",
                                        "err.txt": "{bin}/pemric: cannot write out.chunk: " + pv("file_too_large") + "\n"}),
    Case("an input rewritten in place that fails to write is kept", "lua", ["-e", ""], files={"big.lua": BIG},
         setup=[IN_PLACE], check=unchanged_alone,
         expect_files={"status.txt": "1\n", "err.txt": "{bin}/pemric: cannot write big.chunk: " + pv("file_too_large") + "\n"}),
    run("an input rewritten in place through a link", ["-s", "-o", "link.chunk", "link.chunk"], ["e.chunk"],
        setup=["{bin}/pemric -o e.chunk e.lua && ln -s e.chunk link.chunk"], check=still_link,
        stderr=Match(r"lua: \?:\?: .*"), status=1,
         posix_only=posix_only("symlinks")),
    # (the empty read-only directory only makes the case run as an ordinary user)
    P("a read-only input is not rewritten in place", ["-s", "-o", "e.chunk", "e.chunk"], files=A,
      setup=["{bin}/pemric -o e.chunk e.lua && cp e.chunk e.orig && chmod 444 e.chunk && mkdir ro"], readonly=["ro"],
      stderr="pemric: cannot open e.chunk: Permission denied\n", status=1,
      check=lambda tmp: None if open(tmp + "/e.chunk", "rb").read() == open(tmp + "/e.orig", "rb").read()
      else "e.chunk was changed"),
]
