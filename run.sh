#!/usr/bin/env bash
# Runs Vexa's main job: the presentation.
#   ./run.sh [OPTIONS]     build what is needed, then show or capture the presentation
#   ./run.sh --help        this help (and, once built, the options of the program it runs)
# With a display it opens in a window (build/bin/vexa; OPTIONS go to it: --size WxH,
# --style windowed|fullscreen|borderless, --from MS, --stats, --fixed-resolution).
# Without one it is captured offline, with its soundtrack, to out/vexa-WxH.mp4 (OPTIONS go
# to vexa-capture: --size WxH, default 640x360, --fps N, --from MS, --to MS, -o FILE; e.g.
# `./run.sh --from 0 --to 10000` captures 10 s). A capture at another size writes another
# file; one at the same size replaces its file and says so.
# Missing Debian packages are installed first (scripts/packages.txt), then the two programs
# are built in build/ (a few minutes the first time).
set -euo pipefail
cd "$(dirname "$0")"
for arg in "$@"; do
  if [[ "$arg" == -h || "$arg" == --help ]]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    program=build/bin/vexa-capture
    [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]] && program=build/bin/vexa
    if [[ -x "$program" ]]; then echo; "$program" --help; fi
    exit 0
  fi
done

source scripts/build-progress.sh
scripts/ensure-packages.sh
if [[ ! -f build/CMakeCache.txt ]]; then
  echo "Configuring the build in build/"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF >/dev/null
fi
echo "Building vexa and vexa-capture (a few minutes the first time)"
if [[ -t 1 ]]; then
  cmake --build build -j"$(nproc)" --target vexa vexa-capture
else
  # In a log, one line every 10 % of the build steps instead of one per file.
  cmake --build build -j"$(nproc)" --target vexa vexa-capture | ninja_progress
fi
echo "  build/bin/vexa and build/bin/vexa-capture are up to date"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Running the presentation in a window (Escape or closing the window ends it)"
  exec build/bin/vexa "$@"
fi

# Software rendering is slow: without --size the capture is made at 640x360, which takes
# minutes rather than hours on a small machine. `./run.sh --size 1280x720` gives more detail.
# The output's name carries the size, so that a capture at another size keeps the first.
args=("$@")
size=640x360 output="" have_size=0 have_output=0
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --size) have_size=1; size=${args[i + 1]:-} ;;
    --size=*) have_size=1; size=${args[i]#*=} ;;
    -o|--output|--frames-dir) have_output=1; output=${args[i + 1]:-} ;;
    --output=*|--frames-dir=*) have_output=1; output=${args[i]#*=} ;;
  esac
done
((have_size)) || args+=(--size "$size")
if ((!have_output)); then
  mkdir -p out
  output=out/vexa-$size.mp4
  [[ -e "$output" ]] && echo "Replacing the earlier capture at this size, $output"
  args=(-o "$output" "${args[@]}")
fi
echo "No display: capturing the presentation headless to $output instead (${args[*]}; this takes a while)"
build/bin/vexa-capture "${args[@]}"
echo "Wrote $(realpath -m "$output")"
