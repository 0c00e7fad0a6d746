from harness import Case, TTY, CLOSED, pv

P = "platform-probe"

CASES = [
    Case("pipes are not consoles", P, ["console"],
         stderr="stdin redirected\nstdout redirected\nstderr redirected\n"),
    Case("closed stdin is not a console", P, ["console"], stdin=CLOSED,
         stderr="stdin redirected\nstdout redirected\nstderr redirected\n"),
    Case("stdout to a file", P, ["console"], stdout_to="out.txt",
         stderr="stdin redirected\nstdout redirected\nstderr redirected\n"),
    # on a pseudo-terminal all three streams are the terminal
    Case("terminal is a console", P, ["console"], stdin=TTY,
         stdout="stdin console\nstdout console\nstderr console\n"),
    Case("hard link is the same file", P, ["same", "a", "b"], setup=["echo x > a", "ln a b"],
         stdout="same\n"),
    Case("symbolic link is the same file", P, ["same", "a", "b"], setup=["echo x > a", "ln -s a b"],
         stdout="same\n"),
    Case("copy is a different file", P, ["same", "a", "b"], setup=["echo x > a", "cp a b"],
         stdout="different\n"),
    Case("kinds followed and not", P, ["kind", "f", "d", "p", pv("null_device"), "gone"],
         setup=["echo x > f", "mkdir d", "mkfifo p"],
         stdout="f regular regular\nd directory directory\np fifo fifo\n"
                "%s character character\ngone missing missing\n" % pv("null_device")),
    Case("a symbolic link is seen as one", P, ["kind", "l"], setup=["echo x > f", "ln -s f l"],
         stdout="l regular link\n",
         posix_only="symbolic links: Wine shows a POSIX link as its target and has no mklink"),
    Case("null device discards", P, ["null"], stdout=pv("null_device") + "\n"),
]
