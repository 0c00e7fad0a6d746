# The command line: options, usage errors, script arguments and the arg table.
from harness import Case
from _lua import BANNER, USAGE, traceback


def L(name, args, **kw):
    kw.setdefault("argv0", "lua")
    return Case(name, "lua", args, **kw)


SHOW_ARGS = "print(#arg, arg[-2], arg[-1], arg[0], arg[1], arg[2], ...)\n"

CASES = [
    # refusals: the message names the word, then the usage text
    L("-e without its statement", ["-e"], stderr="lua: '-e' needs argument\n" + USAGE, status=1),
    L("-l followed by an option", ["-l", "-x"], stderr="lua: '-l' needs argument\n" + USAGE, status=1),
    L("unknown option", ["-x"], stderr="lua: unrecognized option '-x'\n" + USAGE, status=1),
    L("letters are not combined", ["-vx"], stderr="lua: unrecognized option '-vx'\n" + USAGE, status=1),
    L("-i takes nothing after it", ["-ix"], stderr="lua: unrecognized option '-ix'\n" + USAGE, status=1),
    L("longer than --", ["--x"], stderr="lua: unrecognized option '--x'\n" + USAGE, status=1),
    L("usage names the invocation", ["-E", "-q"], argv0="./mylua",
      stderr="./mylua: unrecognized option '-q'\n" + USAGE.replace("usage: lua", "usage: ./mylua"), status=1),
    L("a bad option stops before anything runs", ["-e", "print(1)", "-y"],
      stderr="lua: unrecognized option '-y'\n" + USAGE, status=1),
    L("a bad option after the script is the script's", ["s.lua", "-y"], files={"s.lua": "print(...)"},
      stdout="-y\n"),

    L("-v alone shows the banner only", ["-v"], stdout=BANNER),
    L("-e runs in order with -l and -W", ["-e", "x = 1", "-eprint(x + 1)", "-e", "print(arg[0], arg[1], arg[3])"],
      stdout="2\nlua\t-e\t-eprint(x + 1)\n"),
    L("-e with an empty statement", ["-e", ""], stdout=""),
    L("-e error has the program name and a traceback", ["-e", "error('boom')", "-e", "print('not run')"],
      stderr="lua: (command line):1: boom\n" + traceback("[C]: in global 'error'", "(command line):1: in main chunk"),
      status=1),
    L("-e syntax error", ["-e", "x ="], stderr="lua: (command line):1: unexpected symbol near <eof>\n", status=1),
    L("-e refuses a precompiled chunk", ["-e", "\x1bLua"],
      stderr="lua: attempt to load a binary chunk (mode is 't')\n", status=1),
    L("-W turns warnings on for what follows", ["-e", "warn('early')", "-W", "-e", "warn('late')"],
      stderr="Lua warning: late\n"),

    # scripts and their arguments
    L("script sees its arguments and the arg table", ["-e", "", "s.lua", "a", "b"], files={"s.lua": SHOW_ARGS},
      stdout="2\t-e\t\ts.lua\ta\tb\ta\tb\n"),
    L("arg without a script", ["-e", SHOW_ARGS.strip()],
      stdout="2\tnil\tnil\tlua\t-e\t%s\n" % SHOW_ARGS.strip()),
    L("script results are ignored, status 0", ["s.lua"], files={"s.lua": "return false"}),
    L("missing script", ["nothere.lua"], stderr="lua: cannot open nothere.lua: No such file or directory\n", status=1),
    L("script error has a traceback", ["s.lua"], files={"s.lua": "local x = nil\nx()\n"},
      stderr="lua: s.lua:2: attempt to call a nil value (local 'x')\n" + traceback("s.lua:2: in main chunk"),
      status=1),
    L("-- ends the options", ["--", "s.lua", "-v"], files={"s.lua": "print(...)"}, stdout="-v\n"),
    L("-- alone reads standard input", ["--"], stdin="print('in')", stdout="in\n"),
    L("- runs standard input with arguments", ["-", "a", "b"], stdin=SHOW_ARGS,
      stdout="2\tnil\tlua\t-\ta\tb\ta\tb\n"),
    L("- reports a failing standard input", ["-"], stdin="error('bad')",
      stderr="lua: stdin:1: bad\n" + traceback("[C]: in global 'error'", "stdin:1: in main chunk"), status=1),
    L("-- - runs a file named -", ["--", "-"], files={"-": "print('file')"}, stdin="print('stdin')",
      stdout="file\n"),
    L("piped standard input runs as a chunk", [], stdin="print(1 + 1)", stdout="2\n"),
    L("a failing piped chunk keeps status 0", [], stdin="error('bad')",
      stderr="lua: stdin:1: bad\n" + traceback("[C]: in global 'error'", "stdin:1: in main chunk")),
    L("-v does not read standard input", ["-v"], stdin="print('no')", stdout=BANNER),
    L("-i after a failing script does not enter the loop", ["-i", "s.lua"], files={"s.lua": "error('x', 0)"},
      stdin="print('no')\n", stdout=BANNER, stderr="lua: x\n" + traceback("[C]: in global 'error'", "s.lua:1: in main chunk"),
      status=1),

    # -l: modules into globals
    L("-l mod-x stores module mod-x in global mod", ["-l", "mod-x", "-e", "print(mod.name)"],
      files={"mod-x.lua": "return {name = ...}"}, stdout="mod-x\n"),
    L("-l g=mod stores module mod in global g", ["-lm=pkg", "-e", "print(m.name, pkg)"],
      files={"pkg.lua": "return {name = ...}"}, stdout="pkg\tnil\n"),
    L("-l of a missing module fails", ["-l", "nomod", "-e", "print('not run')"],
      stderr=__import__("harness").Contains("lua: module 'nomod' not found:"), status=1),

    # a lost write to standard output is a failure
    L("write error on standard output", ["-e", "print('x')"], stdout_to="/dev/full",
      stderr="lua: cannot write stdout: No space left on device\n", status=1),
    L("os.exit does not hide a lost write", ["-e", "print('x') os.exit(0)"], stdout_to="/dev/full",
      stderr="lua: cannot write stdout: No space left on device\n", status=1),
    L("os.exit closing the state does not hide a lost write", ["-e", "print('x') os.exit(true, true)"],
      stdout_to="/dev/full", stderr="lua: cannot write stdout: No space left on device\n", status=1),
    L("os.exit in the loop reports a lost write without a name", ["-i"], stdin="os.exit(0)\n",
      stdout_to="/dev/full", stderr="cannot write stdout: No space left on device\n", status=1),
    L("os.exit keeps its status when nothing was lost", ["-e", "print('x') os.exit(3)"], stdout="x\n", status=3),
]
