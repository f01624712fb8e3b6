#!/usr/bin/env bash
# Fuzzes the song reader (and a short render of what it accepts) for SECONDS (default 60),
# from a seed corpus of small songs over every device type and a dictionary of the format.
# With --midi, the MIDI file reader and the import of what it accepts instead.
#   scripts/fuzz.sh [--midi] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --midi ]; then
  seconds=${2:-60}
  scripts/ensure-packages.sh --tests
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON \
    -DVEXA_GRAPHICS=OFF -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$(nproc)" --target midi_reader_fuzz
  mkdir -p build-fuzz/midi-corpus
  status=0
  build-fuzz/fuzz/midi_reader_fuzz build-fuzz/midi-corpus -max_total_time="$seconds" -max_len=2048 \
    -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 >build-fuzz/midi-fuzz.log 2>&1 || status=$?
  tail -n 15 build-fuzz/midi-fuzz.log
  exit "$status"
fi
seconds=${1:-60}
scripts/ensure-packages.sh --tests
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON \
  -DVEXA_GRAPHICS=OFF -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target song_reader_fuzz song_seeds
corpus=build-fuzz/corpus seeds=build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$corpus" "$seeds"
build-fuzz/fuzz/song_seeds "$seeds" 4096
# New inputs go to the first folder; the seeds are read from the second.
# The whole log stays in build-fuzz/fuzz.log; shown are the seeds and dictionary taken, the
# coverage they start from and the end.
status=0
build-fuzz/fuzz/song_reader_fuzz "$corpus" "$seeds" -dict=fuzz/song.dict -max_total_time="$seconds" -max_len=4096 \
  -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 >build-fuzz/fuzz.log 2>&1 || status=$?
grep -E '^Dictionary:|seed corpus:|INITED' build-fuzz/fuzz.log || true
tail -n 15 build-fuzz/fuzz.log
exit "$status"
