#!/usr/bin/env bash
# Runs Vexa's main job. Until the presentation can run, this renders its soundtrack, the
# compiled-in song, to out/vexa-soundtrack.wav.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
if [[ ! -x build/bin/vexa-song ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j"$(nproc)" --target vexa-song >/dev/null
mkdir -p out
echo "The presentation is not built yet: rendering its soundtrack to out/vexa-soundtrack.wav"
build/bin/vexa-song render -o out/vexa-soundtrack.wav "$@"
echo "Wrote out/vexa-soundtrack.wav"
