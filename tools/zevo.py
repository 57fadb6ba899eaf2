#!/usr/bin/env python3
"""Makes ZEVO sample files, for the seed corpus, the benchmark and the example.

As a command: tools/zevo.py WIDTH RATE [LENGTH] <samples >file.sam
writes the 16-byte header, then copies the samples. LENGTH, the declared
length, is by default the size of the samples (standard input must then be
a regular file)."""
import os
import shutil
import sys


def header(width, rate, length, rest=b"\0\0\0"):
    """The 16 bytes before the samples: the magic, the declared length, the
    rate and the width byte, then three bytes that are never read."""
    return (
        b"ZEVO"
        + (length % 2**32).to_bytes(4, "little")
        + (rate % 2**32).to_bytes(4, "little")
        + bytes([width])
        + rest
    )


def sample_file(width, rate, samples, length=None):
    return header(width, rate, len(samples) if length is None else length) + samples


def main(args):
    if len(args) not in (2, 3):
        sys.exit(__doc__.split("\n\n")[1])
    width, rate = int(args[0]), int(args[1])
    length = int(args[2]) if len(args) == 3 else os.fstat(sys.stdin.fileno()).st_size
    sys.stdout.buffer.write(header(width, rate, length))
    shutil.copyfileobj(sys.stdin.buffer, sys.stdout.buffer, 1 << 20)


if __name__ == "__main__":
    main(sys.argv[1:])
