"""Every option of a program's table appears in its manual page, and every
page renders without a warning.

usage: manuals.py OPTWORDS TOOL=PAGE...
"""
import re
import sys

from _install import Checks, read_words, run


def rendered(page):
    # wide lines and no hyphenation, so that no option is split
    r = run(["groff", "-man", "-Tascii", "-rLL=400n", "-rHY=0", "-P-cbou", page])
    return r.stdout.decode("ascii", "replace")


def mentions(text, word):
    after = "" if word.endswith("=") else r"(?![\w-])"
    return re.search(r"(?<![\w-])" + re.escape(word) + after, text) is not None


def main():
    words = read_words(sys.argv[1])
    c = Checks()
    for arg in sys.argv[2:]:
        tool, page = arg.split("=", 1)
        warn = run(["groff", "-ww", "-z", "-man", page])
        c.check(warn.returncode == 0 and not warn.stderr, f"{page} renders with warnings: {warn.stderr!r}")
        text = rendered(page)
        for section in ("NAME", "SYNOPSIS", "OPTIONS", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES"):
            c.check(re.search(r"^([A-Z]+ )?" + section + "$", text, re.M), f"{page}: no {section} section")
        c.check(words.get(tool), f"no option words for {tool}")
        for word in words.get(tool, []):
            c.check(mentions(text, word), f"{page}: option {word} of the table is not documented")
    c.finish()


main()
