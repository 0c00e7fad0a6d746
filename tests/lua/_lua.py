"""Texts shared by the interpreter's tables."""
from harness import Match, library_text

BANNER = library_text("lua.h", "LUA_COPYRIGHT") + "\n"

USAGE = """usage: lua [options] [script [args]]
Available options are:
  -e stat   execute string 'stat'
  -i        enter interactive mode after executing 'script'
  -l mod    require library 'mod' into global 'mod'
  -l g=mod  require library 'mod' into global 'g'
  -v        show version information
  -E        ignore environment variables
  -W        turn warnings on
  --        stop handling options
  -         stop handling options and execute stdin
"""


def traceback(*frames):
    """A standard traceback after a message: the frames, then the C entry."""
    return "stack traceback:\n" + "".join("\t%s\n" % f for f in frames) + "\t[C]: in ?\n"


# The signal may land while an output call is still running: the hook then
# fires as that call returns, with its position and its frame.
def interrupted(chunk, prefix="lua: "):
    return Match(prefix + r"(%s:\d+: )?interrupted!\nstack traceback:\n(\t\[C\]: in .*\n)?"
                 r"\t%s:\d+: in main chunk\n\t\[C\]: in \?\n" % (chunk, chunk))
