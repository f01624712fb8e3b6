#!/usr/bin/env python3
"""Levels of a rendered song, bar by bar: RMS and peak in dBFS of a 16-bit stereo WAV.

usage: song_levels.py OUT.wav [--bar-frames N] [--group BARS]
Prints one line per group of bars and flags silent stretches (below -60 dBFS RMS).
"""
import argparse
import array
import math
import sys
import wave


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def main():
    p = argparse.ArgumentParser()
    p.add_argument("wav")
    p.add_argument("--bar-frames", type=int, default=16 * 6422, help="frames per bar (16 rows at 103 bpm)")
    p.add_argument("--group", type=int, default=4, help="bars per printed line")
    a = p.parse_args()
    with wave.open(a.wav, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2:
            sys.exit("expected a 16-bit stereo WAV")
        frames = w.getnframes()
        data = array.array("h", w.readframes(frames))
    if sys.byteorder == "big":
        data.byteswap()
    step = a.bar_frames * a.group * 2
    peak_all = 0
    print(f"{'bars':>9} {'beats':>9} {'rms dBFS':>9} {'peak dBFS':>9}")
    for start in range(0, len(data), step):
        chunk = data[start:start + step]
        peak = max(abs(min(chunk)), abs(max(chunk))) if chunk else 0
        rms = math.sqrt(sum(s * s for s in chunk) / len(chunk)) if chunk else 0
        peak_all = max(peak_all, peak)
        bar = start // (2 * a.bar_frames)
        flag = "  SILENT" if db(rms / 32768) < -60 else ""
        print(f"{bar:4d}-{bar + a.group - 1:<4d} {bar * 4:4d}-{(bar + a.group) * 4:<4d} "
              f"{db(rms / 32768):9.1f} {db(peak / 32768):9.1f}{flag}")
    tail = data[-2 * 44100:]
    print(f"sample peak {db(peak_all / 32768):.2f} dBFS; last second rms "
          f"{db(math.sqrt(sum(s * s for s in tail[len(tail) // 2:]) / max(1, len(tail) // 2)) / 32768):.1f} dBFS; "
          f"{frames} frames")


if __name__ == "__main__":
    main()
