#!/usr/bin/env python3
"""A rough onset-based tempo estimate of a 16-bit stereo WAV (for checking a song's pulse).

Onset strength: the rise of the log energy in 5.8 ms hops, per band (full signal and a
first-difference high-passed copy); its autocorrelation is searched for the strongest beat
period between 60 and 200 bpm, weighted lightly towards 120 bpm as beat trackers do.
usage: tempo_estimate.py OUT.wav
"""
import array
import math
import sys
import wave

HOP = 256


def main():
    with wave.open(sys.argv[1], "rb") as w:
        rate = w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    mono = [(data[i] + data[i + 1]) * 0.5 for i in range(0, len(data) - 1, 2)]
    bands = [[], []]
    prev = 0.0
    for start in range(0, len(mono) - HOP, HOP):
        e_full = 0.0
        e_high = 0.0
        for x in mono[start:start + HOP]:
            d = x - prev
            prev = x
            e_full += x * x
            e_high += d * d
        bands[0].append(math.log10(1e-9 + e_full))
        bands[1].append(math.log10(1e-9 + e_high))
    onset = [0.0] * (len(bands[0]) - 1)
    for b in bands:
        for i in range(1, len(b)):
            onset[i - 1] += max(0.0, b[i] - b[i - 1])
    mean = sum(onset) / len(onset)
    onset = [o - mean for o in onset]
    hop_s = HOP / rate
    best = None
    scores = []
    for bpm10 in range(600, 2401, 5):
        bpm = bpm10 / 10
        lag = 60 / bpm / hop_s
        k = int(lag)
        f = lag - k
        acf = 0.0
        for i in range(len(onset) - k - 1):
            acf += onset[i] * (onset[i + k] * (1 - f) + onset[i + k + 1] * f)
        weight = math.exp(-0.5 * (math.log2(bpm / 120) / 1.0) ** 2)
        scores.append((acf * weight, bpm, acf))
    scores.sort(reverse=True)
    for s, bpm, acf in scores[:5]:
        print(f"{bpm:6.1f} bpm  score {s:10.1f}  raw {acf:10.1f}")


if __name__ == "__main__":
    main()
