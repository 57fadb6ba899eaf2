#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_convert into corpus/: sample files of
every kind the converter meets, each behind a fault plan (see the comment at
the top of fuzz_check.cpp)."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tools"))
import zevo  # noqa: E402

out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)
for name in os.listdir(out):
    os.remove(os.path.join(out, name))


def sample(width, rate, declared, data):
    return zevo.sample_file(width, rate, bytes(data), declared)


def plan(read_at=None, write_at=None, close_fails=False, split=0):
    flags = (read_at is not None) | (write_at is not None) << 1 | close_fails << 2
    return (
        bytes([flags])
        + (read_at or 0).to_bytes(3, "little")
        + (write_at or 0).to_bytes(3, "little")
        + split.to_bytes(2, "little")
    )


ramp = list(range(256))
seeds = {
    "8bit": sample(8, 8000, 4, [0x00, 0x7F, 0x80, 0xFF]),
    "8bit-ramp": sample(8, 11025, 256, ramp),
    "8bit-header-only": sample(8, 800, 300, []),
    "16bit": sample(16, 22050, 8, ramp[:8]),
    "16bit-odd": sample(16, 400, 5, [1, 0x80, 0xFE, 0x7F, 0x42]),
    "16bit-ramp": sample(16, 44100, 256, ramp),
    "width-0": sample(0, 5000, 7, ramp[:7]),
    "width-1-huge-length": sample(1, 8000, 0x80000000, ramp[:3]),
    "width-12": sample(12, 5000, 100, ramp[:9]),
    "width-255": sample(255, 0xFFFFFFFF, 0xFFFFFFFF, ramp[:5]),
    "length-short-of-data": sample(8, 8000, 0, ramp[:10]),
    "length-beyond-data": sample(8, 8000, 100, ramp[:10]),
    "magic-lower-case": b"zevo" + sample(8, 8000, 4, [1, 2, 3, 4])[4:],
    "magic-riff": b"RIFF" + sample(8, 8000, 4, [1, 2, 3, 4])[4:],
    "magic-three-bytes": b"ZEV",
}
whole = sample(8, 8000, 4, [1, 2, 3, 4])
for size in range(16):
    seeds[f"header-cut-{size:02}"] = whole[:size]

faults = {
    "read-fails-in-data": ("8bit-ramp", plan(read_at=16 + 100)),
    "read-fails-in-header": ("8bit", plan(read_at=10)),
    "read-fails-odd-16bit": ("16bit-ramp", plan(read_at=16 + 7)),
    "write-fails-in-header": ("8bit", plan(write_at=30)),
    "write-fails-in-data": ("16bit-ramp", plan(write_at=44 + 33)),
    "write-fails-at-start": ("8bit", plan(write_at=0)),
    "close-fails": ("8bit", plan(close_fails=True)),
    "split-reads-16bit": ("16bit-ramp", plan(split=3)),
    "split-reads-every-byte": ("16bit-odd", plan(split=1)),
    "everything-fails": ("8bit-ramp", plan(read_at=200, write_at=150, close_fails=True, split=5)),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(plan() + data)
for name, (seed, p) in faults.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(p + seeds[seed])
