#!/usr/bin/env python3
"""Writes tone.sam: half a second of a 440 Hz sine, 8000 Hz, 8-bit signed."""
import math
import struct

RATE = 8000
SAMPLES = RATE // 2
data = bytes(round(100 * math.sin(2 * math.pi * 440 * i / RATE)) & 0xFF for i in range(SAMPLES))
header = b"ZEVO" + struct.pack("<II", len(data), RATE) + bytes([8, 0, 0, 0])
with open("tone.sam", "wb") as f:
    f.write(header + data)
