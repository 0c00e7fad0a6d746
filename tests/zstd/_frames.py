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


def unknown_size_frame(data):
    """A frame that does not declare its content size (window of 1 KiB)."""
    assert len(data) <= 1024
    block = struct.pack("<I", (len(data) << 3) | 1)[:3]
    return b"\x28\xb5\x2f\xfd" + bytes([0x00, 0x00]) + block + data
