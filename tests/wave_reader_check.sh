#!/usr/bin/env bash
# Does a real WAVE reader accept what quarnel writes, and hear the same
# samples? Uses sox when it is installed, else Python's wave module; exits 77
# (skipped) when there is no Python to make the sample files, or no reader.
set -euo pipefail
quarnel=$1
zevo=$(cd "$(dirname "$0")/../tools" && pwd)/zevo.py
command -v python3 >/dev/null || { echo "skipped: python3 is needed to make the sample files"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# Every byte value once, as signed 8-bit samples, and as 128 16-bit samples.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' >data.raw
python3 "$zevo" 8 11025 <data.raw >eight.sam
python3 "$zevo" 16 22050 <data.raw >sixteen.sam
"$quarnel" eight.sam >/dev/null
"$quarnel" sixteen.sam >/dev/null

if command -v sox >/dev/null; then
    echo "reading with $(sox --version)"
    [ "$(soxi -r eight.WAV) $(soxi -b eight.WAV) $(soxi -c eight.WAV) $(soxi -s eight.WAV)" = "11025 8 1 256" ]
    [ "$(soxi -r sixteen.WAV) $(soxi -b sixteen.WAV) $(soxi -c sixteen.WAV) $(soxi -s sixteen.WAV)" = "22050 16 1 128" ]
    sox eight.WAV -t raw -e signed -b 8 eight.raw
    sox sixteen.WAV -t raw -e signed -b 16 -L sixteen.raw
    cmp data.raw eight.raw
    cmp data.raw sixteen.raw
elif command -v python3 >/dev/null; then
    echo "reading with Python's wave module"
    python3 - <<'PY'
import wave
data = open("data.raw", "rb").read()
for name, rate, width, frames, expected in [
    ("eight.WAV", 11025, 1, 256, bytes(b ^ 0x80 for b in data)),
    ("sixteen.WAV", 22050, 2, 128, data),
]:
    with wave.open(name, "rb") as w:
        got = (w.getframerate(), w.getsampwidth(), w.getnchannels(), w.getnframes())
        assert got == (rate, width, 1, frames), (name, got)
        assert w.readframes(frames) == expected, name
PY
else
    echo "skipped: neither sox nor python3 is installed to read the WAVE files"
    exit 77
fi
echo "8-bit and 16-bit output read back sample for sample"
