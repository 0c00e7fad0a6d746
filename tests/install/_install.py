"""Shared pieces of the install tests: the program list and small checks."""
import os
import subprocess
import sys


def read_programs(args):
    """'tool=alias,alias' words -> {tool: [tool, alias, ...]}, in order."""
    programs = {}
    for arg in args:
        tool, _, aliases = arg.partition("=")
        programs[tool] = [tool] + [a for a in aliases.split(",") if a]
    return programs


def read_words(path):
    """optwords.txt -> {tool: [option words in table order]}."""
    words = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            tool, word = line.rstrip("\n").split(" ", 1)
            words.setdefault(tool, []).append(word)
    return words


class Checks:
    """Collects failures so that one run reports all of them."""

    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok

    def finish(self):
        for f in self.failures:
            print("FAIL:", f)
        print(f"{len(self.failures)} failure(s)")
        sys.exit(1 if self.failures else 0)


def run(argv, **kw):
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    kw.setdefault("timeout", 60)
    return subprocess.run(argv, **kw)


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("ZSTD_", "LUA_"))}
    env["XML_CATALOG_FILES"] = ""
    env.update(extra)
    return env
