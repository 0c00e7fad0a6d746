#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from
the behaviour tables' own inputs: their arguments, standard input and files.
The corpora are kept in the tree; run this again after the tables change.
Files named regress-* are inputs of faults the fuzzers found, kept as they
are.

  python3 fuzz/seeds.py [--bin build/bin]

--bin names the built tools, used only to compile the Lua fixtures into
precompiled chunks for the listing target."""
import argparse
import hashlib
import importlib.util
import os
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(TOP, "fuzz", "corpus")
MAX_SEED = 4096
MAX_SEEDS = 48


def as_bytes(v):
    if isinstance(v, bytes):
        return v
    if isinstance(v, str):
        return v.encode()
    return None


def load_cases():
    """Every table's cases, with the tool folder they come from."""
    sys.path.insert(0, os.path.join(TOP, "tests", "harness"))
    for tool in sorted(os.listdir(os.path.join(TOP, "tests"))):
        folder = os.path.join(TOP, "tests", tool)
        if tool == "harness" or not os.path.isdir(folder):
            continue
        sys.path.insert(0, folder)
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".py") or name.startswith("_"):
                continue
            spec = importlib.util.spec_from_file_location("table_%s_%s" % (tool, name[:-3]),
                                                          os.path.join(folder, name))
            module = importlib.util.module_from_spec(spec)
            try:
                spec.loader.exec_module(module)
            except Exception as e:  # a table needing what is not here gives no seeds
                print("seeds: skipped %s/%s: %s" % (tool, name, e), file=sys.stderr)
                continue
            for case in getattr(module, "CASES", []):
                yield tool, case
        sys.path.remove(folder)
        # the next folder has helpers of the same names
        for mod in [m for m in sys.modules if m.startswith("_") and not m.startswith("__")]:
            if os.path.dirname(getattr(sys.modules[mod], "__file__", "") or "") == folder:
                del sys.modules[mod]


class Seeds:
    def __init__(self):
        self.sets = {}

    def add(self, target, data):
        if data is None or len(data) > MAX_SEED:
            return
        self.sets.setdefault(target, {})[hashlib.sha1(data).hexdigest()[:16]] = data

    def write(self):
        for target, seeds in sorted(self.sets.items()):
            folder = os.path.join(CORPUS, target)
            os.makedirs(folder, exist_ok=True)
            # "regress-*" are inputs of fixed faults, kept by hand
            for old in os.listdir(folder):
                if not old.startswith("regress-"):
                    os.remove(os.path.join(folder, old))
            for name in sorted(seeds)[:MAX_SEEDS]:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(seeds[name])
            print("%-16s %d seeds" % (target, min(len(seeds), MAX_SEEDS)))


def words(args):
    return b"\0".join(a.encode() for a in args)


def value_of(args, prefixes):
    for a in args:
        for p in prefixes:
            if a.startswith(p):
                yield a[len(p):]


def case_seeds(s, tool, case):
    args = [a for a in case.args if isinstance(a, str)]
    files = {k: as_bytes(v) for k, v in case.files.items()}
    stdin = as_bytes(case.stdin)
    if tool == "zstd":
        s.add("zstd_params", b"\x08" + words(args))
        for v in value_of(args, ["--zstd="]):
            s.add("zstd_params", b"\x01" + v.encode())
        for v in value_of(args, ["--adapt="]):
            s.add("zstd_params", b"\x02" + v.encode())
        for v in value_of(args, ["--train-cover="]):
            s.add("zstd_params", b"\x03" + v.encode())
        for v in value_of(args, ["--train-fastcover="]):
            s.add("zstd_params", b"\x04" + v.encode())
        for v in value_of(args, ["--train-legacy="]):
            s.add("zstd_params", b"\x05" + v.encode())
        for v in value_of(args, ["--memory=", "--block-size=", "--stream-size=", "-B", "-M"]):
            s.add("zstd_params", b"\x00" + v.encode())
            s.add("zstd_params", b"\x06" + v.encode())
        for v in value_of(args, ["--fast="]):
            s.add("zstd_params", b"\x07-" + v.encode())
        for name, data in files.items():
            if data and (data[:4] == b"\x28\xb5\x2f\xfd" or (data[1:4] == b"\x2a\x4d\x18" and data[0] & 0xF0 == 0x50)):
                s.add("zstd_list", b"\x00" + data)
                s.add("zstd_list", b"\x01" + data)
        for name in value_of(args, ["--filelist="]):
            if files.get(name) is not None:
                s.add("zstd_filelist", files[name])
        if "--filelist" in args:
            i = args.index("--filelist")
            if i + 1 < len(args) and files.get(args[i + 1]) is not None:
                s.add("zstd_filelist", files[args[i + 1]])
    elif tool == "brotli":
        s.add("brotli_options", b"\x00" + words(args))
        for v in value_of(args, ["--comment=", "-C"]):
            s.add("brotli_options", b"\x02" + v.encode())
        for v in value_of(args, ["--quality=", "--lgwin=", "--large_window=", "-q", "-w"]):
            s.add("brotli_options", b"\x01\x50" + v.encode())
    elif tool == "quelder":
        doc = files.get(args[-1]) if args else None
        if "--shell" in args and stdin is not None:
            s.add("quelder_shell", (doc + b"\0" if doc else b"") + stdin)
        paths = list(value_of(args, ["--path="]))
        for flag in ("--path", "--xpath", "--xpath0"):
            if flag in args and args.index(flag) + 1 < len(args):
                if flag == "--path":
                    paths.append(args[args.index(flag) + 1])
        for flag in ("--xpath", "--xpath0"):
            if flag in args and args.index(flag) + 1 < len(args):
                expr = args[args.index(flag) + 1].encode()
                head = b"\x01" if flag == "--xpath0" else b"\x00"
                s.add("quelder_xpath", head + (paths[0].encode() if paths else b"") + b"\0" + expr + b"\0" +
                      (doc + b"\0" if doc else b""))
        for p in paths:
            s.add("quelder_xpath", b"\x00" + p.encode() + b"\0count(//*)\0")
    elif tool == "ambrel":
        if "--shell" in args and stdin is not None:
            catalog = next((files[a] for a in args if files.get(a) is not None), None)
            s.add("ambrel_shell", (catalog + b"\0" if catalog else b"") + stdin)
            for line in stdin.split(b"\n"):
                parts = line.split(None, 1)
                if len(parts) == 2:
                    s.add("ambrel_shell", b"S" + parts[1])
    elif tool == "ferrow":
        for name, data in files.items():
            if data and b"<" in data:
                for pick in (0, 1, 2, 4, 8 | 4, 16 | 2):
                    s.add("ferrow_writers", bytes([pick]) + data)
                if b"windows-" in data.lower():
                    enc = data.lower().split(b"windows-", 1)[1][:5]
                    digits = bytes(c for c in enc if 48 <= c <= 57)
                    s.add("ferrow_codepage", b"windows-" + digits + b"\0" + bytes(range(128, 256)))
    elif tool == "lua":
        s.add("lua_options", words(args))
        if stdin and "-i" in args or (stdin and not [a for a in args if not a.startswith("-")]):
            s.add("lua_repl", stdin)
    elif tool == "pemric":
        for name, data in files.items():
            if data and data[:4] == b"\x1bLua":
                s.add("pemric_listing", b"\x01" + data)
                s.add("pemric_listing", b"\x00" + data)


def fixed_seeds(s, bin_dir):
    for page in (b"windows-1252", b"windows-932", b"WINDOWS-1251", b"windows-936", b"windows-65001"):
        s.add("ferrow_codepage", page + b"\0" + bytes(range(256)))
    s.add("ferrow_writers", b"\x12<?xml version='1.0' encoding='windows-1252'?>\n<a b='\xe9'>\x80</a>\n")
    for name in ("consts.lua", "more.lua", "ops.lua"):
        with open(os.path.join(TOP, "tests", "pemric", name), "rb") as f:
            source = f.read()
        s.add("lua_repl", source)
        s.add("pemric_listing", b"\x01" + source)
        pemric = os.path.join(bin_dir, "pemric") if bin_dir else None
        if pemric and os.access(pemric, os.X_OK):
            with tempfile.TemporaryDirectory() as tmp:
                out = os.path.join(tmp, "out")
                src = os.path.join(TOP, "tests", "pemric", name)
                for strip in ([], ["-s"]):
                    subprocess.run([pemric, *strip, "-o", out, src], check=True)
                    with open(out, "rb") as f:
                        s.add("pemric_listing", b"\x01" + f.read())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(TOP, "build", "bin"))
    a = ap.parse_args()
    s = Seeds()
    for tool, case in load_cases():
        case_seeds(s, tool, case)
    fixed_seeds(s, a.bin)
    s.write()


if __name__ == "__main__":
    main()
