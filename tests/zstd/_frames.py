"""Zstandard frames built by hand, so tables do not depend on the tool to
make their inputs."""
import struct


def raw_frame(data):
    """One frame with a single-segment header and one raw block (no
    checksum), as any decoder must read it.  `data` is at most 255 bytes."""
    assert len(data) < 256
    header = b"\x28\xb5\x2f\xfd" + bytes([0x20, len(data)])
    block = struct.pack("<I", (len(data) << 3) | 1)[:3]
    return header + block + data


def skippable_frame(payload, nibble=0):
    return struct.pack("<II", 0x184D2A50 + nibble, len(payload)) + payload
