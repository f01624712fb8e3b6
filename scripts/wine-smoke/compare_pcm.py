#!/usr/bin/env python3
"""Compares the 16-bit samples of the Windows build (raw interleaved PCM from smoke-synth
--pcm) with the Linux build's WAV of the same song.
    compare_pcm.py LABEL WINDOWS.pcm LINUX.wav
Reports how many samples differ and by how much; fails (exit 1) when any differs by more
than 1 LSB or more than 0.5 % of the samples differ (the two C libraries' sin, cos and pow
round a few results differently)."""
import array
import sys
import wave

label, windows_path, linux_path = sys.argv[1:4]
windows = array.array("h")
with open(windows_path, "rb") as f:
    windows.frombytes(f.read())
with wave.open(linux_path) as w:
    linux = array.array("h", w.readframes(w.getnframes()))
if sys.byteorder != "little":
    windows.byteswap()
    linux.byteswap()
if len(windows) != len(linux):
    print(f"FAIL {label}: {len(windows)} samples on Windows, {len(linux)} on Linux")
    sys.exit(1)
differing = [abs(a - b) for a, b in zip(windows, linux) if a != b]
largest = max(differing, default=0)
ok = largest <= 1 and len(differing) * 200 <= len(linux)
print(f"{'ok  ' if ok else 'FAIL'} {label}: {len(differing)} of {len(linux)} samples differ "
      f"({100.0 * len(differing) / max(len(linux), 1):.3f} %), largest difference {largest} LSB")
sys.exit(0 if ok else 1)
