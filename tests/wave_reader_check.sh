#!/usr/bin/env bash
# Does a real WAVE reader accept what quarnel writes, and hear the same
# samples? Uses sox when it is installed, else Python's wave module; exits 77
# (skipped) when neither is there to read the WAVE files.
set -euo pipefail
quarnel=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# The sample files are made here byte by byte, so that sox can check them
# where Python is missing.
byte() { printf '%b' "\\0$(printf %03o "$1")"; }
le32() {
    byte $(($1 & 255))
    byte $(($1 >> 8 & 255))
    byte $(($1 >> 16 & 255))
    byte $(($1 >> 24 & 255))
}
sample() { # width rate: data.raw behind a header that declares all of it
    printf ZEVO
    le32 256
    le32 "$2"
    byte "$1"
    printf '\0\0\0' # never read
    cat data.raw
}

# Every byte value once, as signed 8-bit samples, and as 128 16-bit samples.
for i in $(seq 0 255); do byte "$i"; done >data.raw
sample 8 11025 >eight.sam
sample 16 22050 >sixteen.sam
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
