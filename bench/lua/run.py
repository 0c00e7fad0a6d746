#!/usr/bin/env python3
"""Benchmark of pemric and lua against a minimal C embedding of the library,
each run a fresh process, in alternated pairs: compiling a generated 7 MB
source (pemric -p against luaL_loadfilex and lua_close, pemric -o against
the same plus lua_dump to a file), a numeric loop (lua -e against the
embedding running the same chunk, same collector mode) and start-up (lua -e ''
against the embedding's own start-up)."""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frame"))
import benchlib  # noqa: E402

LOOP = "local s = 0 for i = 1, 3e7 do s = s + i % 7 * 2 end assert(s > 0)"


def make_source(path, size, seed=5):
    """A Lua file of about `size` bytes: blocks of functions with arithmetic,
    tables, strings and loops, each block a function of its own (a function
    holds at most 2^17 nested functions)."""
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return path
    rng = random.Random(seed)
    out, n, k = [], 0, 0
    while n < size:
        out.append("(function()\n")
        for _ in range(500):
            k += 1
            a, b = rng.randint(1, 999), rng.randint(1, 999)
            body = ("function F%d(x, y)\n  local t = {x, y, %d, \"s%d\", k = %d.5}\n"
                    "  for i = 1, #t do x = x + (t[i] or 0) * %d end\n"
                    "  if x > y then return x - y, \"%s\" else return y // (x + %d) end\nend\n"
                    % (k, a, k, b, a, "w%d" % rng.randint(0, 10 ** 6), b))
            out.append(body)
            n += len(body)
        out.append("end)()\n")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".part", "w") as f:
        f.write("".join(out))
    os.replace(path + ".part", path)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    pemric, lua, speed = (os.path.join(a.bin, n) for n in ("pemric", "lua", "lua-speed"))
    src = make_source(os.path.join(a.work, "lua", "source.lua"), 7 * 1000 * 1000)
    size = os.path.getsize(src)
    out = os.path.join(a.work, "lua", "source.chunk")
    ref_out = out + ".ref"
    failed = False

    def fresh():
        for f in (out, ref_out):
            if os.path.exists(f):
                os.remove(f)

    def pair(label, ref, tool, bound, pairs=benchlib.PAIRS, per_byte=True):
        refs, tools, peaks = benchlib.alternate(ref, tool, pairs=pairs, before=fresh)
        return benchlib.ratio_figure(label, refs, tools, bound, size if per_byte else None, peaks)

    failed |= not pair("pemric -p (7 MB source)", [speed, "load", src], [pemric, "-p", src], 1 / 1.05)
    failed |= not pair("pemric -o (7 MB source)", [speed, "dump", src, ref_out], [pemric, "-o", out, src],
                       1 / 1.05)
    failed |= not pair("lua -e numeric loop", [speed, "exec", LOOP], [lua, "-e", LOOP], 0.95, per_byte=False)
    failed |= not pair("start-up (lua -e '')", [speed, "exec", ""], [lua, "-e", ""], 0.90, pairs=20,
                       per_byte=False)
    fresh()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
