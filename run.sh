#!/usr/bin/env bash
# Runs Vexa's main job: the presentation. With a display it opens in a window
# (build/bin/vexa; arguments go to it, see `build/bin/vexa --help`). Without one it is
# captured offline instead, with its soundtrack, to out/vexa.mp4 (arguments then go to
# vexa-capture, see `build/bin/vexa-capture --help`).
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j"$(nproc)" --target vexa vexa-capture >/dev/null

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Running the presentation in a window (Escape or closing the window ends it)"
  exec build/bin/vexa "$@"
fi

mkdir -p out
# Software rendering is slow: without arguments the capture is made at 640x360, which takes
# minutes rather than hours on a small machine. `./run.sh --size 1280x720` gives more detail.
(($#)) || set -- --size 640x360
echo "No display: capturing the presentation headless to out/vexa.mp4 instead ($*; this takes a while)"
build/bin/vexa-capture -o out/vexa.mp4 "$@"
echo "Wrote out/vexa.mp4"
