"""Closed standard descriptors at start: a file the script opens never takes
their place, and a closed standard input or output still fails."""
from harness import Case, CLOSED

# opens a file first, then writes to a standard stream and to the file
WRITE = "local f = assert(io.open('out', 'w')) io.%s:write('message\\n') io.%s:flush() f:write('data') f:close()"


def L(name, args, **kw):
    kw.setdefault("argv0", "lua")
    return Case(name, "lua", args, **kw)


CASES = [
    L("closed stderr: a message never lands in a file the script writes", ["-e", WRITE % ("stderr", "stderr")],
      stderr_to=CLOSED, expect_files={"out": "data"}),
    L("closed stdout: output meant for it fails, the file holds its own data",
      ["-e", "local f = assert(io.open('out', 'w')) f:write('data') f:close() print('x')"], stdout_to=CLOSED,
      stderr="lua: cannot write stdout: Bad file descriptor\n", status=1, expect_files={"out": "data"}),
    L("closed stdin: reading it fails", ["-"], stdin=CLOSED, stderr="lua: cannot read stdin\n", status=1),
    L("closed stdin: a read after opening a file does not read the file",
      ["-e", "local f = assert(io.open('data.txt')) io.write(tostring(io.read('l')), '\\n') f:close()"],
      stdin=CLOSED, files={"data.txt": "secret\n"}, stdout="nil\n"),
]
