#!/usr/bin/env bash
# Fuzzes the song reader (and a short render of what it accepts) for SECONDS (default 60).
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/ensure-packages.sh --tests
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON \
  -DVEXA_GRAPHICS=OFF -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target song_reader_fuzz
corpus=build-fuzz/corpus
mkdir -p "$corpus"
cp data/*.bin "$corpus"/ 2>/dev/null || true
cp tests/fixtures/songs/*.bin "$corpus"/ 2>/dev/null || true
build-fuzz/fuzz/song_reader_fuzz "$corpus" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=4096 \
  -timeout=30 -print_final_stats=1 2>&1 | tail -n 15
