# C modules resolve the Lua API from the interpreter: luaprobe.so is linked
# against nothing (it is built beside the programs, in lua-modules/); on
# Windows luaprobe.dll imports it from the interpreter's import library.
from harness import Case, Contains, library_text, pv

CPATH = {"LUA_CPATH_5_5": "{bin}/lua-modules/?" + pv("module_suffix")}


def L(name, args, **kw):
    kw.setdefault("argv0", "lua")
    kw.setdefault("env", CPATH)
    return Case(name, "lua", args, **kw)


CASES = [
    L("-l loads a C module into its global", ["-l", "luaprobe", "-e", "print(luaprobe.add(2, 3), luaprobe.version())"],
      stdout="5\t%s\n" % library_text("lua.h", "LUA_RELEASE")),
    L("-l g=mod with a C module", ["-l", "p=luaprobe", "-e", "print(p.add(40, 2), luaprobe)"], stdout="42\tnil\n"),
    L("require from a script", ["s.lua"], files={"s.lua": "local p = require('luaprobe') print(p.add(1, 1))"},
      stdout="2\n"),
    L("a C module checks its arguments through the interpreter's library",
      ["-e", "print(pcall(require('luaprobe').add, 'x', 1))"],
      stdout="false\tbad argument #1 to 'luaprobe.add' (number expected, got string)\n"),
    L("-E hides LUA_CPATH_5_5 from require", ["-E", "-l", "luaprobe"],
      stderr=Contains("lua: module 'luaprobe' not found:"), status=1),
]
