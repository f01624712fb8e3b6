#!/usr/bin/env python3
"""Side-by-side per-pass timing of two builds of vexa_frame_bench.

usage: scripts/compare-frame-bench.py OLD_BENCH NEW_BENCH [--rounds N] [--frames N] [--sizes WxH,...]
                                      [--cpu] [--markdown]

Runs `--passes --tsv` of the two binaries alternately (old, new, old, new, ...), so both see
the same machine load, and prints each pass's median time per binary and the ratio old/new
(above 1: the new one is faster), then the whole frame and the median scene frame per size.
Each binary's value is the minimum over the rounds of its per-run medians (--stat median for
the median): on a shared machine the least disturbed run is the best estimate. The environment
passes through, so LP_NUM_THREADS=4 measures with four rasteriser threads. --cpu compares the
process's CPU time per pass (all threads), which the machine's load moves less.

--markdown prints one table per size instead: each pass as the median over the scenes, wall
and CPU time side by side, with the first frame after the start-up build beside a steady one.
"""
import argparse
import statistics
import subprocess
import sys
from collections import defaultdict


def run(binary, frames, sizes):
    """{(size, scene, pass): (wall ms, CPU ms or None)} of one run."""
    command = [binary, "--passes", "--tsv", "--frames", str(frames)]
    if sizes:
        command += ["--sizes", sizes]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) >= 4:
            cpu = float(parts[4]) if len(parts) >= 5 else None
            rows[(parts[0], parts[1], parts[2])] = (float(parts[3]), cpu)
    return rows


def ratio(old, new):
    return old / new if old == old and new == new and new > 0 else float("nan")


def print_lines(samples, order, pick, cpu):
    print(f"{'size':<10} {'scene':<5} {'pass':<20} {'old ms':>8} {'new ms':>8} {'old/new':>8}")
    column = 1 if cpu else 0
    for key in order:
        values = []
        for which in ("old", "new"):
            got = [s[column] for s in samples[which].get(key, []) if s[column] is not None]
            values.append(pick(got) if got else float("nan"))
        if cpu and values[0] != values[0] and values[1] != values[1]:
            continue
        o, n = values
        print(f"{key[0]:<10} {key[1]:<5} {key[2]:<20} {o:8.1f} {n:8.1f} {ratio(o, n):8.2f}")


def print_markdown(samples, order, pick):
    sizes = []
    for key in order:
        if key[0] not in sizes:
            sizes.append(key[0])
    for size in sizes:
        passes = []
        for key in order:
            if key[0] == size and key[1] != "-" and key[2] not in passes:
                passes.append(key[2])

        def value(which, scene, name, column):
            got = [s[column] for s in samples[which].get((size, scene, name), []) if s[column] is not None]
            return pick(got) if got else None

        def over_scenes(which, name, column):
            per_scene = [value(which, k[1], name, column) for k in order if k[0] == size and k[2] == name]
            per_scene = [v for v in per_scene if v is not None]
            return statistics.median(per_scene) if per_scene else float("nan")

        print(f"\n{size}, ms (median over the scenes)\n")
        print("| pass | old wall | new wall | old/new | old CPU | new CPU | old/new |")
        print("|---|---|---|---|---|---|---|")
        for name in passes:
            cells = []
            for column in (0, 1):
                o, n = over_scenes("old", name, column), over_scenes("new", name, column)
                cells += [f"{o:.1f}", f"{n:.1f}", f"{ratio(o, n):.2f}"]
            print(f"| {name} | " + " | ".join(cells) + " |")
        o, n = value("old", "-", "median scene frame", 0), value("new", "-", "median scene frame", 0)
        if o is not None and n is not None:
            print(f"| median scene frame | {o:.1f} | {n:.1f} | {ratio(o, n):.2f} | | | |")
        for which in ("old", "new"):
            first, steady = value(which, "-", "first frame", 0), value(which, "-", "steady frame", 0)
            if first is not None and steady:
                print(f"\n{which}: first frame {first:.1f} ms, steady {steady:.1f} ms ({first / steady:.2f}x)", end="")
        print()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=5)
    parser.add_argument("--sizes", default="")
    parser.add_argument("--stat", choices=("min", "median"), default="min")
    parser.add_argument("--cpu", action="store_true", help="compare CPU time (all threads) instead of wall time")
    parser.add_argument("--markdown", action="store_true", help="one table per size, wall and CPU side by side")
    args = parser.parse_args()
    samples = {"old": defaultdict(list), "new": defaultdict(list)}
    order = []
    for r in range(args.rounds):
        for which, binary in (("old", args.old), ("new", args.new)):
            print(f"round {r + 1}/{args.rounds}: {which}", file=sys.stderr, flush=True)
            for key, ms in run(binary, args.frames, args.sizes).items():
                samples[which][key].append(ms)
                if key not in order:
                    order.append(key)
    pick = min if args.stat == "min" else statistics.median
    if args.markdown:
        print_markdown(samples, order, pick)
    else:
        print_lines(samples, order, pick, args.cpu)


if __name__ == "__main__":
    main()
