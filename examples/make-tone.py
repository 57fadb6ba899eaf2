#!/usr/bin/env python3
"""Writes tone.sam beside this script, from whatever folder it is run:
half a second of a 440 Hz sine, 8000 Hz, 8-bit signed."""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tools"))
import zevo  # noqa: E402

RATE = 8000
SAMPLES = RATE // 2
data = bytes(round(100 * math.sin(2 * math.pi * 440 * i / RATE)) & 0xFF for i in range(SAMPLES))
with open(os.path.join(here, "tone.sam"), "wb") as f:
    f.write(zevo.sample_file(8, RATE, data))
