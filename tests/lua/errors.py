# Error objects, the script-argument count, interrupts.
from harness import Case, Interrupt, Match, posix_only
from _lua import interrupted, traceback


def L(name, args, **kw):
    kw.setdefault("argv0", "lua")
    return Case(name, "lua", args, **kw)


ERROR_FRAMES = ("[C]: in global 'error'", "(command line):1: in main chunk")
SHOW = {"s.lua": "print(select('#', ...), ...)"}
LOOP = "io.write('go\\n') io.stdout:flush() while true do end"
# A pattern search that runs for many seconds inside the C library, where the
# interrupt hook cannot fire; the process interrupts itself twice while it runs
# (from a shell it starts; $PPID there is the interpreter).
SEARCH = ("os.execute('(sleep 0.5; kill -INT $PPID; sleep 0.3; kill -INT $PPID) &') "
          "string.find(string.rep('a', 40), string.rep('a-', 8) .. 'b')")

CASES = [
    L("error object with __tostring is shown through it, without traceback",
      ["-e", "error(setmetatable({}, {__tostring = function() return 'custom' end}))"],
      stderr="lua: custom\n", status=1),
    L("error object without a text", ["-e", "error({})"],
      stderr="lua: (error object is a table value)\n" + traceback(*ERROR_FRAMES), status=1),
    L("__tostring that gives no string", ["-e", "error(setmetatable({}, {__tostring = function() return 1 end}))"],
      stderr="lua: (error object is a table value)\n" + traceback(*ERROR_FRAMES), status=1),
    L("a number error converts", ["-e", "error(42)"], stderr="lua: 42\n" + traceback(*ERROR_FRAMES), status=1),
    L("error without a position", ["-e", "error('plain', 0)"], stderr="lua: plain\n" + traceback(*ERROR_FRAMES),
      status=1),
    L("arg replaced by a non-table", ["-e", "arg = 1", "s.lua"], files=SHOW, stderr="lua: 'arg' is not a table\n",
      status=1),
    L("arg length through __len", ["-e", "setmetatable(arg, {__len = function() return 1 end})", "s.lua", "a", "b"],
      files=SHOW, stdout="1\ta\n"),
    L("a negative length means no arguments",
      ["-e", "setmetatable(arg, {__len = function() return -5 end})", "s.lua", "a"], files=SHOW, stdout="0\n"),
    L("a huge length is refused",
      ["-e", "setmetatable(arg, {__len = function() return math.maxinteger end})", "s.lua"], files=SHOW,
      stderr="lua: stack overflow (too many arguments to script)\n", status=1),
    L("a length past the int range is refused",
      ["-e", "setmetatable(arg, {__len = function() return 2^32 + 1 | 0 end})", "s.lua"], files=SHOW,
      stderr="lua: stack overflow (too many arguments to script)\n", status=1),
    L("a length past the stack is refused",
      ["-e", "setmetatable(arg, {__len = function() return 999999 end})", "s.lua"], files=SHOW,
      stderr="lua: stack overflow (too many arguments to script)\n", status=1),
    L("a message that is not a string", ["-e", "setmetatable(arg, {__len = function() error({}) end})", "s.lua"],
      files=SHOW, stderr="lua: (error message not a string)\n", status=1),

    L("interrupt raises an error with a traceback", ["-e", LOOP], stdout="go\n", interrupt=Interrupt(3),
      stderr=interrupted(r"\(command line\)"),
      status=1),
    L("interrupt in a script", ["s.lua"], files={"s.lua": "print('go') io.stdout:flush()\nlocal i = 0\n"
                                                          "while true do i = i + 1 end\n"},
      stdout="go\n", interrupt=Interrupt(3), stderr=interrupted(r"s\.lua"),
      status=1),
    L("interrupt while LUA_INIT runs", ["-e", "print('not run')"], env={"LUA_INIT": LOOP}, stdout="go\n",
      interrupt=Interrupt(3), stderr=interrupted("LUA_INIT"), status=1),
    L("interrupt while -l loads a module", ["-l", "spin", "-e", "print('not run')"], files={"spin.lua": LOOP},
      stdout="go\n", interrupt=Interrupt(3),
      stderr=Match(r"lua: (\./spin\.lua:\d+: )?interrupted!\nstack traceback:\n(\t\[C\]: in .*\n)?"
                   r"\t\./spin\.lua:\d+: in main chunk\n\t\[C\]: in function 'require'\n\t\[C\]: in \?\n"),
      status=1),
    L("a second interrupt before the hook fires ends the process", ["-e", SEARCH], status=-2, timeout=60,
         posix_only=posix_only("signals")),
]
