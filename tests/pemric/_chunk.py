"""Builds precompiled chunks by hand, to feed the listing what no compiler
would write: indices out of range, line tables that do not fit the code."""
import struct


def iABC(op, a=0, b=0, c=0, k=0):
    return op | a << 7 | k << 15 | b << 16 | c << 24


def ivABC(op, a=0, vb=0, vc=0, k=0):
    return op | a << 7 | k << 15 | vb << 16 | vc << 22


def iABx(op, a=0, bx=0):
    return op | a << 7 | bx << 15


def iAx(op, ax=0):
    return op | ax << 7


def varint(x):
    out = [x & 0x7F]
    x >>= 7
    while x:
        out.append((x & 0x7F) | 0x80)
        x >>= 7
    return bytes(reversed(out))


def string(s):
    if s is None:
        return varint(0) + varint(0)
    b = s.encode("latin-1") if isinstance(s, str) else s
    return varint(len(b) + 1) + b + b"\0"


class Fn:
    def __init__(self, code, constants=(), upvalues=(), protos=(), source="=hand", lineinfo=None,
                 abslineinfo=(), locals_=(), upnames=(), params=0, flag=1, stack=2, line=0, last=0):
        self.__dict__.update(locals())


def constant(v):
    if v is None:
        return b"\x00"
    if v is False:
        return b"\x01"
    if v is True:
        return b"\x11"
    if isinstance(v, int):
        return b"\x03" + varint(2 * v if v >= 0 else 2 * ~v + 1)
    if isinstance(v, float):
        return b"\x13" + struct.pack("<d", v)
    return b"\x04" + string(v)


def header(nupvalues):
    """The chunk's header, up to the main function's upvalue count."""
    out = bytearray(b"\x1bLua\x55\x00\x19\x93\r\n\x1a\n")
    out += b"\x04" + struct.pack("<i", -0x5678) + b"\x04" + struct.pack("<I", 0x12345678)
    out += b"\x08" + struct.pack("<q", -0x5678) + b"\x08" + struct.pack("<d", -370.5)
    out.append(nupvalues)
    return out


def chunk(main, nupvalues=None):
    out = header(len(main.upvalues) if nupvalues is None else nupvalues)
    function(out, main)
    return bytes(out)


def align(out, n):
    while len(out) % n:
        out.append(0)


def function(out, f):
    out += varint(f.line) + varint(f.last) + bytes([f.params, f.flag, f.stack])
    out += varint(len(f.code))
    align(out, 4)
    out += b"".join(struct.pack("<I", w) for w in f.code)
    out += varint(len(f.constants)) + b"".join(constant(k) for k in f.constants)
    out += varint(len(f.upvalues)) + b"".join(bytes([s, i, 0]) for s, i in f.upvalues)
    out += varint(len(f.protos))
    for p in f.protos:
        function(out, p)
    out += string(f.source)
    lines = f.lineinfo if f.lineinfo is not None else [1] * len(f.code)
    out += varint(len(lines)) + bytes(x & 0xFF for x in lines)
    out += varint(len(f.abslineinfo))
    if f.abslineinfo:
        align(out, 4)
        out += b"".join(struct.pack("<ii", pc, line) for pc, line in f.abslineinfo)
    out += varint(len(f.locals_))
    for name, start, end in f.locals_:
        out += string(name) + varint(start) + varint(end)
    out += varint(len(f.upnames)) + b"".join(string(n) for n in f.upnames)


def chain(depth):
    """A chunk whose main function nests `depth` functions, each inside the
    one before, each a lone RETURN0 (written without recursion)."""
    out = header(0)
    for level in range(depth + 1):
        line = 0 if level == 0 else 1
        out += varint(line) + varint(line) + bytes([0, 0, 2]) + varint(1)
        align(out, 4)
        out += struct.pack("<I", iABC(71)) + varint(0) + varint(0) + varint(0 if level == depth else 1)
    for level in reversed(range(depth + 1)):
        out += string("=d" if level == 0 else None) + varint(1) + bytes([0]) + varint(0) + varint(0) + varint(0)
    return bytes(out)
