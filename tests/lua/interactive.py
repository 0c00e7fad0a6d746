# The interactive loop, through a pipe with -i and on a pseudo-terminal.
from harness import Case, Interrupt, TTY
from _lua import BANNER, interrupted, traceback


def I(name, stdin, stdout="", stderr="", args=("-i",), **kw):
    kw.setdefault("argv0", "lua")
    return Case(name, "lua", list(args), stdin=stdin, stdout=BANNER + stdout, stderr=stderr, **kw)


LONG = "a" * 3000
FOREVER = "io.write('go\\n') io.stdout:flush() while true do end\n"

CASES = [
    I("expressions print, statements do not", "1+1\nx = 1\nprint(x)\n", "> 2\n> > 1\n> \n"),
    I("all results through print", "return 1, nil, 'a'\n'x', 2.0\n", "> 1\tnil\ta\n> x\t2.0\n> \n"),
    I("unfinished statement asks for more", "for i=1,2 do\nprint(i)\nend\n", "> >> >> 1\n2\n> \n"),
    I("unfinished at the end of input", "for i=1,2 do\n", "> >> > \n",
      stderr="stdin:1: 'end' expected near <eof>\n"),
    I("syntax error in the middle is reported at once", "x = = 2\nprint('next')\n", "> > next\n> \n",
      stderr="stdin:1: unexpected symbol near '='\n"),
    I("errors have no program name", "error('boom')\nprint('still here')\n", "> > still here\n> \n",
      stderr="stdin:1: boom\n" + traceback("[C]: in global 'error'", "stdin:1: in main chunk")),
    I("locals warning", "local x = 1\n  local\ty = 2\nlocalx = 3\nprint(localx)\n", "> > > > 3\n> \n",
      stderr="warning: locals do not survive across lines in interactive mode\n" * 2),
    I("prompts from _PROMPT and _PROMPT2 through __tostring",
      "_PROMPT = setmetatable({}, {__tostring = function() return 'P: ' end})\n_PROMPT2 = 7\nif x then\nend\n",
      "> P: P: 7P: \n"),
    I("a failing print is reported", "print = function() error('no print', 0) end\n1\nprint = nil\n2\n",
      "> > > > > \n", stderr="error calling 'print' (no print)\n"
                           "error calling 'print' (attempt to call a nil value)\n"),
    I("a print failing with a table", "print = function() error({}) end\n1\n", "> > > \n",
      stderr="error calling 'print' ((error object is a table value))\n"),
    I("a long line is read whole", "x = '%s'\nprint(#x)\n" % LONG, "> > 3000\n> \n"),
    I("the last line needs no newline", "print('end')", "> end\n> \n"),
    I("the loop runs after the script", "print(y)\n", "> 7\n> \n", args=["-i", "s.lua"],
      files={"s.lua": "y = 7"}),
    I("an interrupt stops the statement, not the loop", FOREVER + "print('after')\n", "> go\n> after\n> \n",
      stderr=interrupted("stdin", prefix=""), interrupt=Interrupt(len(BANNER) + 5)),
    Case("no arguments on a terminal", "lua", [], argv0="lua", stdin=TTY, tty_input=["1+1\n", "\x04"],
         stdout=BANNER + "> 1+1\n2\n> \n"),
    Case("terminal errors come unprefixed", "lua", [], argv0="lua", stdin=TTY, tty_input=["x = = 1\n", "\x04"],
         stdout=BANNER + "> x = = 1\nstdin:1: unexpected symbol near '='\n> \n"),
]
