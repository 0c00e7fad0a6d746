"""Listing comparisons with the addresses masked: each distinct address
becomes @1, @2, ... in order of first appearance, so a CLOSURE comment must
name the same address as the header of the function it creates."""
import difflib
import os
import re

from harness import pv, text_file

HERE = os.path.dirname(os.path.abspath(__file__))


def masked(text):
    names = {}

    def sub(m):
        return names.setdefault(m.group(0), "@%d" % (len(names) + 1))
    return re.sub(pv("pointer_re"), sub, text)


def listing_is(expected, out="out.txt"):
    """A check: the listing written to `out` equals `expected` (a text, or
    the name of a file beside the tables) once masked."""
    if "\n" not in expected:
        with open(os.path.join(HERE, expected)) as f:
            expected = f.read()

    def check(tmp):
        with open(os.path.join(tmp, out), "rb") as f:
            got = masked(text_file(f.read()).decode("latin-1"))
        if got == expected:
            return None
        return "listing differs:\n" + "".join(difflib.unified_diff(
            expected.splitlines(True), got.splitlines(True), "expected", "actual"))
    return check
