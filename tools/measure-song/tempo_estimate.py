#!/usr/bin/env python3
"""A rough onset-based tempo estimate of a WAV file, for checking a song's pulse.

The signal is split into four bands by ffmpeg (below 150 Hz, around 400 Hz, around 1.5 kHz,
above 4 kHz) at 11025 Hz; per band the onset strength is the rise of the log energy in
46 ms windows every 5.8 ms; the band onsets are summed and autocorrelated, and the lags of
60..240 bpm are ranked (no tempo prior). The double and the 4/3 of the tempo are printed
for comparison, since those are the usual confusions.
usage: tempo_estimate.py OUT.wav
"""
import array
import math
import subprocess
import sys

RATE = 11025
HOP = 64
WINDOW = 512
BANDS = ["lowpass=f=150", "bandpass=f=400:width_type=h:w=400", "bandpass=f=1500:width_type=h:w=1500",
         "highpass=f=4000"]


def band_onsets(wav, band):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", wav, "-af", band + f",aresample={RATE}", "-ac", "1",
                          "-f", "s16le", "-"], capture_output=True, check=True).stdout
    x = array.array("h", raw)
    if sys.byteorder == "big":
        x.byteswap()
    prefix = [0.0]
    total = 0.0
    for v in x:
        total += v * v
        prefix.append(total)
    energy = [math.log10(1e-3 + prefix[i + WINDOW] - prefix[i]) for i in range(0, len(x) - WINDOW, HOP)]
    return [max(0.0, energy[i] - energy[i - 1]) for i in range(1, len(energy))]


def main():
    onset = None
    for band in BANDS:
        o = band_onsets(sys.argv[1], band)
        onset = o if onset is None else [a + b for a, b in zip(onset, o)]
    mean = sum(onset) / len(onset)
    onset = [v - mean for v in onset]
    hop_s = HOP / RATE
    acf = {}
    for bpm10 in range(600, 2401, 5):
        bpm = bpm10 / 10
        lag = 60 / bpm / hop_s
        k = int(lag)
        f = lag - k
        n = len(onset) - k - 1
        acf[bpm] = sum(onset[i] * (onset[i + k] * (1 - f) + onset[i + k + 1] * f) for i in range(n)) / n
    ranked = sorted(acf, key=acf.get, reverse=True)
    best = ranked[0]
    print(f"estimate {best:.1f} bpm")
    for bpm in ranked[:4]:
        print(f"  {bpm:6.1f} bpm  {acf[bpm]:.5f}")
    for label, factor in (("double", 2.0), ("4/3", 4 / 3), ("half", 0.5)):
        other = round(best * factor * 2) / 2
        if other in acf:
            print(f"  {label:>6} {other:6.1f} bpm  {acf[other]:.5f}  ({acf[other] / acf[best]:.0%} of the estimate)")


if __name__ == "__main__":
    main()
