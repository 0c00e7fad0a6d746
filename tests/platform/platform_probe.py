from harness import Case, TTY, CLOSED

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
    Case("kinds followed and not", P, ["kind", "f", "d", "l", "p", "/dev/null", "gone"],
         setup=["echo x > f", "mkdir d", "ln -s f l", "mkfifo p"],
         stdout="f regular regular\nd directory directory\nl regular link\np fifo fifo\n"
                "/dev/null character character\ngone missing missing\n"),
    Case("null device discards", P, ["null"], stdout="/dev/null\n"),
]
