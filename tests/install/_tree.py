"""Checks of an installed tree (a prefix, or an unpacked package's
/opt/tolvane): what is there, what is not, and that every program and
invocation name works from there."""
import os
import subprocess
import tempfile

from _install import clean_env, run

LICENCES = ["LICENSE", "zstd/LICENSE", "brotli/LICENSE", "libxml2/Copyright", "expat/COPYING", "lua/LICENSE"]


def version_argv(tool):
    return {"zstd": ["-V"], "brotli": ["-V"], "quelder": ["--version"], "ambrel": [],
            "ferrow": ["-v"], "pemric": ["-v"], "lua": ["-v"]}[tool]


def check_layout(c, root, programs):
    bindir = os.path.join(root, "bin")
    names = [n for ns in programs.values() for n in ns]
    present = sorted(os.listdir(bindir)) if os.path.isdir(bindir) else []
    c.check(present == sorted(names), f"{bindir} holds {present}")
    for tool, ns in programs.items():
        for alias in ns[1:]:
            link = os.path.join(bindir, alias)
            c.check(os.path.islink(link) and os.readlink(link) == tool, f"{alias} is not a relative link to {tool}")
        for n in ns:
            page = os.path.join(root, "share/man/man1", n + ".1")
            c.check(os.path.isfile(page), f"no manual page {page}")
            bash = os.path.join(root, "share/bash-completion/completions", n)
            c.check(os.path.isfile(bash), f"no bash completion {bash}")
    doc = os.path.join(root, "share/doc/tolvane")
    for lic in LICENCES:
        path = os.path.join(doc, lic)
        c.check(os.path.isfile(path) and os.path.getsize(path) > 200, f"no licence {path}")
    lua_lic = os.path.join(doc, "lua/LICENSE")
    if os.path.isfile(lua_lic):
        text = open(lua_lic, encoding="utf-8").read()
        c.check(text.startswith("Copyright") and "*" not in text, "the Lua licence is not the bare notice")


def check_programs(c, root, programs):
    """Runs each program and each name from the tree, in a scratch folder."""
    b = os.path.join(root, "bin")
    env = clean_env()
    with tempfile.TemporaryDirectory() as work:
        def go(argv, **kw):
            return run(argv, cwd=work, env=env, **kw)

        for tool, names in programs.items():
            for name in names:
                r = go([os.path.join(b, name)] + version_argv(name if name == tool else tool),
                       stdin=subprocess.DEVNULL)
                expect = 1 if tool == "ambrel" else 0  # ambrel without arguments shows its usage
                c.check(r.returncode == expect, f"{name}: status {r.returncode}: {r.stderr[-300:]!r}")

        data = b"installed tree check\n" * 500
        src = os.path.join(work, "data.txt")
        with open(src, "wb") as f:
            f.write(data)
        r = go([f"{b}/zstd", "-q", "data.txt"])
        c.check(r.returncode == 0 and os.path.exists(src + ".zst"), f"zstd compress: {r.stderr!r}")
        os.remove(src)
        r = go([f"{b}/zstdcat", "data.txt.zst"])
        c.check(r.returncode == 0 and r.stdout == data, "zstdcat does not write the data to standard output")
        c.check(not os.path.exists(src), "zstdcat wrote a file")
        r = go([f"{b}/unzstd", "-q", "data.txt.zst"])
        c.check(r.returncode == 0 and open(src, "rb").read() == data, f"unzstd: {r.stderr!r}")
        r = go([f"{b}/zstdmt", "-q", "-f", "data.txt", "-o", "mt.zst"])
        c.check(r.returncode == 0 and go([f"{b}/zstdcat", "mt.zst"]).stdout == data, "zstdmt")

        r = go([f"{b}/brotli", "data.txt"])
        c.check(r.returncode == 0 and os.path.exists(src + ".br"), f"brotli compress: {r.stderr!r}")
        r = go([f"{b}/brcat", "data.txt.br"])
        c.check(r.returncode == 0 and r.stdout == data, "brcat does not write the data to standard output")
        os.remove(src)
        r = go([f"{b}/unbrotli", "data.txt.br"])
        c.check(r.returncode == 0 and open(src, "rb").read() == data, f"unbrotli: {r.stderr!r}")

        with open(os.path.join(work, "doc.xml"), "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE doc [<!ELEMENT doc (#PCDATA)>]>\n<doc>x</doc>\n')
        r = go([f"{b}/quelder", "--noout", "--valid", "doc.xml"])
        c.check(r.returncode == 0, f"quelder --valid: {r.stderr!r}")
        r = go([f"{b}/ferrow", "doc.xml"])
        c.check(r.returncode == 0, f"ferrow: {r.stderr!r}")
        r = go([f"{b}/ambrel", "--create", "--noout", "--add", "system", "http://e.org/d.dtd",
                "file:///d.dtd", "cat.xml"])
        r = go([f"{b}/ambrel", "cat.xml", "http://e.org/d.dtd"])
        c.check(r.returncode == 0 and r.stdout == b"file:///d.dtd\n", f"ambrel: {r.stdout!r} {r.stderr!r}")
        with open(os.path.join(work, "sum.lua"), "w") as f:
            f.write("local n = 0\nfor i = 1, 10 do n = n + i end\nprint(n)\n")
        r = go([f"{b}/pemric", "-s", "-o", "sum.out", "sum.lua"])
        c.check(r.returncode == 0, f"pemric: {r.stderr!r}")
        r = go([f"{b}/lua", "sum.out"])
        c.check(r.returncode == 0 and r.stdout == b"55\n", f"lua: {r.stdout!r} {r.stderr!r}")
