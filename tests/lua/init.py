# Initialisation from LUA_INIT_5_5 and LUA_INIT, and -E.
from harness import Case, Contains
from _lua import traceback


def L(name, args, **kw):
    kw.setdefault("argv0", "lua")
    return Case(name, "lua", args, **kw)


PRINT_X = ["-e", "print(x)"]

CASES = [
    L("LUA_INIT runs before the options", PRINT_X, env={"LUA_INIT": "x = 'init'"}, stdout="init\n"),
    L("LUA_INIT_5_5 wins over LUA_INIT", PRINT_X, env={"LUA_INIT_5_5": "x = 'v55'", "LUA_INIT": "x = 'plain'"},
      stdout="v55\n"),
    L("@file runs the file", PRINT_X, env={"LUA_INIT_5_5": "@init.lua"}, files={"init.lua": "x = 'from file'"},
      stdout="from file\n"),
    L("-E ignores both variables", ["-E"] + PRINT_X, env={"LUA_INIT_5_5": "x = 1", "LUA_INIT": "x = 2"},
      stdout="nil\n"),
    L("-E makes the libraries ignore LUA_PATH", ["-E", "-e", "print(package.path:find('{tmp}', 1, true))"],
      env={"LUA_PATH": "{tmp}/?.lua"}, stdout="nil\n"),
    L("without -E the libraries read LUA_PATH", ["-e", "print(package.path)"],
      env={"LUA_PATH": "{tmp}/?.lua"}, stdout="{tmp}/?.lua\n"),
    L("a failing LUA_INIT stops the run", PRINT_X, env={"LUA_INIT": "error('init failed')"},
      stderr="lua: LUA_INIT:1: init failed\n" + traceback("[C]: in global 'error'", "LUA_INIT:1: in main chunk"),
      status=1),
    L("LUA_INIT_5_5 names its chunk", PRINT_X, env={"LUA_INIT_5_5": "x ="},
      stderr="lua: LUA_INIT_5_5:1: unexpected symbol near <eof>\n", status=1),
    L("LUA_INIT refuses a precompiled chunk", PRINT_X, env={"LUA_INIT": "\x1bLua"},
      stderr="lua: attempt to load a binary chunk (mode is 't')\n", status=1),
    L("a missing @file fails", PRINT_X, env={"LUA_INIT": "@gone.lua"},
      stderr="lua: cannot open gone.lua: No such file or directory\n", status=1),
    # a precompiled init file is accepted: compile it with the project's own compiler first
    L("@file may be precompiled", PRINT_X, env={"LUA_INIT": "@init.chunk"}, files={"init.lua": "x = 'compiled'"},
      setup=["{bin}/pemric -o init.chunk init.lua && rm init.lua"], stdout="compiled\n"),
    L("a precompiled script runs with its arguments", ["s.chunk", "a"], files={"s.lua": "print('script', ...)"},
      setup=["{bin}/pemric -s -o s.chunk s.lua"], stdout="script\ta\n"),
    L("LUA_INIT runs before the script", ["s.lua"], env={"LUA_INIT": "x = 5"}, files={"s.lua": "print(x)"},
      stdout="5\n"),
    L("LUA_INIT errors before an interactive session", ["-i"], env={"LUA_INIT": "error('no', 0)"},
      stdin="print(1)\n", stdout=Contains("Lua 5.5"), stderr=Contains("lua: no\n"), status=1),
]
