#!/usr/bin/env python3
"""Benchmark of pemric and lua against a minimal embedding of the library in
the same run: compiling a generated 7 MB source (pemric -p, pemric -o against
luaL_loadfilex and luaL_loadfilex plus lua_dump), a numeric loop (lua -e against
the embedding running the same chunk in its own process, same collector mode)
and start-up (lua -e '' against the embedding's process)."""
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

    lib = benchlib.library_speed([speed, "load", src])
    t, peak = benchlib.run_tool([pemric, "-p", src], repeat=5)
    benchlib.ratio_line("pemric -p (7 MB source)", lib["load"][0], t, size, peak, bound=1 / 1.05)
    t, peak = benchlib.run_tool([pemric, "-o", out, src], repeat=5)
    benchlib.ratio_line("pemric -o (7 MB source)", lib["load+dump"][0], t, size, peak, bound=1 / 1.05)

    emb, _ = benchlib.run_tool([speed, "exec", LOOP], repeat=5)
    t, peak = benchlib.run_tool([lua, "-e", LOOP], repeat=5)
    print("%-40s embedding %.3f s  lua %.3f s  ratio %.3f  peak %.1f MiB" % ("lua -e numeric loop", emb, t, emb / t, peak / 1024))

    emb, _ = benchlib.run_tool([speed, "exec", ""], repeat=20)
    t, peak = benchlib.run_tool([lua, "-e", ""], repeat=20)
    print("%-40s embedding %.2f ms  lua %.2f ms  ratio %.3f  peak %.1f MiB" % ("start-up (lua -e '')", emb * 1e3, t * 1e3, emb / t, peak / 1024))


if __name__ == "__main__":
    main()
