#!/usr/bin/env python3
"""Side-by-side per-pass timing of two builds of vexa_frame_bench.

usage: scripts/compare-frame-bench.py OLD_BENCH NEW_BENCH [--rounds N] [--frames N] [--sizes WxH,...]

Runs `--passes --tsv` of the two binaries alternately (old, new, old, new, ...), so both see
the same machine load, and prints each pass's median time per binary and the ratio old/new
(above 1: the new one is faster), then the whole frame and the median scene frame per size.
Each binary's value is the minimum over the rounds of its per-run medians (--stat median for
the median): on a shared machine the least disturbed run is the best estimate. The environment
passes through, so LP_NUM_THREADS=4 measures with four rasteriser threads. --cpu compares the
process's CPU time per pass (all threads), which the machine's load moves less.
"""
import argparse
import statistics
import subprocess
import sys
from collections import defaultdict


def run(binary, frames, sizes, cpu):
    command = [binary, "--passes", "--tsv", "--frames", str(frames)]
    if sizes:
        command += ["--sizes", sizes]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) >= 4:
            if cpu and len(parts) < 5:
                continue
            rows[(parts[0], parts[1], parts[2])] = float(parts[4] if cpu else parts[3])
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=5)
    parser.add_argument("--sizes", default="")
    parser.add_argument("--stat", choices=("min", "median"), default="min")
    parser.add_argument("--cpu", action="store_true", help="compare CPU time (all threads) instead of wall time")
    args = parser.parse_args()
    samples = {"old": defaultdict(list), "new": defaultdict(list)}
    order = []
    for r in range(args.rounds):
        for which, binary in (("old", args.old), ("new", args.new)):
            print(f"round {r + 1}/{args.rounds}: {which}", file=sys.stderr, flush=True)
            for key, ms in run(binary, args.frames, args.sizes, args.cpu).items():
                samples[which][key].append(ms)
                if key not in order:
                    order.append(key)
    print(f"{'size':<10} {'scene':<5} {'pass':<20} {'old ms':>8} {'new ms':>8} {'old/new':>8}")
    for key in order:
        old = samples["old"].get(key)
        new = samples["new"].get(key)
        pick = min if args.stat == "min" else statistics.median
        o = pick(old) if old else float("nan")
        n = pick(new) if new else float("nan")
        ratio = o / n if old and new and n > 0 else float("nan")
        print(f"{key[0]:<10} {key[1]:<5} {key[2]:<20} {o:8.1f} {n:8.1f} {ratio:8.2f}")


if __name__ == "__main__":
    main()
