#!/usr/bin/env python3
"""Whole-process timing of the compiled-in song's render on 1, 2 and 4 pinned cores.

usage: scripts/synth-timing.py [VEXA_SONG ...] [--rounds N] [--cores 1,2,4] [--first-cpu C]
                               [--seconds S] [--vector-path auto|sse2|avx2]

Runs `vexa-song render --threads N -o FILE` pinned (taskset) to N cores, C..C+N-1, for each
core count and each binary (default build/bin/vexa-song), one after the other in every round,
so all of them see the same machine load. Prints per binary and core count the least wall time
over the rounds (on a shared machine the least disturbed run is the best estimate), the median,
the CPU time (user + system) of the fastest run, the speed-up over the same binary on one core
and, with several binaries, the ratio to the first one at the same core count (above 1: faster).
Every render is also checked to give the same bytes as the first binary's one-core render.
A binary without --threads (an older build) renders on one thread whatever the count.
"""
import argparse
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile
import time


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def has_threads(binary):
    out = subprocess.run([binary, "render", "--help"], capture_output=True, text=True).stdout
    return "--threads" in out


def render(binary, cores, first_cpu, threads_option, args, out):
    cpus = f"{first_cpu}-{first_cpu + cores - 1}" if cores > 1 else str(first_cpu)
    command = ["taskset", "-c", cpus, binary, "render", "-o", out]
    if threads_option:
        command += ["--threads", str(cores)]
    if args.seconds:
        command += ["--seconds", str(args.seconds)]
    if args.vector_path != "auto":
        command += ["--vector-path", args.vector_path]
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed: {error.strip()}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binaries", nargs="*", default=["build/bin/vexa-song"])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cores", default="1,2,4")
    parser.add_argument("--first-cpu", type=int, default=0)
    parser.add_argument("--seconds", type=float, default=0.0, help="render this long instead of the whole song")
    parser.add_argument("--vector-path", default="auto", choices=("auto", "sse2", "avx2"))
    args = parser.parse_args()
    counts = [int(c) for c in args.cores.split(",")]
    available = len(os.sched_getaffinity(0))
    if args.first_cpu + max(counts) > available:
        sys.exit(f"cores {args.first_cpu}..{args.first_cpu + max(counts) - 1} asked for, {available} available")
    options = {b: has_threads(b) for b in args.binaries}
    walls = {(b, c): [] for b in args.binaries for c in counts}
    cpu = {}
    reference = None
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "song.wav")
        for r in range(args.rounds):
            for c in counts:
                for b in args.binaries:
                    print(f"round {r + 1}/{args.rounds}: {b} on {c} core(s)", file=sys.stderr, flush=True)
                    wall, used = render(b, c, args.first_cpu, options[b], args, out)
                    bytes_digest = digest(out)
                    reference = reference or bytes_digest
                    if bytes_digest != reference:
                        sys.exit(f"{b} on {c} core(s) gave different bytes ({bytes_digest}, expected {reference})")
                    if not walls[(b, c)] or wall < min(walls[(b, c)]):
                        cpu[(b, c)] = used
                    walls[(b, c)].append(wall)
    first = args.binaries[0]
    print(f"| binary | cores | least wall s | median wall s | CPU s | vs 1 core |"
          + (" vs first binary |" if len(args.binaries) > 1 else ""))
    print("|---|---|---|---|---|---|" + ("---|" if len(args.binaries) > 1 else ""))
    for b in args.binaries:
        one = min(walls[(b, counts[0])])
        for c in counts:
            best = min(walls[(b, c)])
            line = (f"| {b} | {c} | {best:.2f} | {statistics.median(walls[(b, c)]):.2f} | {cpu[(b, c)]:.2f} "
                    f"| {one / best:.2f}x |")
            if len(args.binaries) > 1:
                line += f" {min(walls[(first, c)]) / best:.2f}x |"
            print(line)
    print(f"all renders identical (sha256 {reference})")


if __name__ == "__main__":
    main()
