#!/usr/bin/env bash
# Runs Vexa's main job: the presentation.
#   ./run.sh [OPTIONS]     build what is needed, then show or capture the presentation
#   ./run.sh --help        this help
# With a display it opens in a window (build/bin/vexa; OPTIONS go to it, see
# `build/bin/vexa --help`). Without one it is captured offline, with its soundtrack, to
# out/vexa.mp4 (OPTIONS go to vexa-capture, see `build/bin/vexa-capture --help`; without
# --size the capture is 640x360, e.g. `./run.sh --from 0 --to 10000` captures 10 s).
# Missing Debian packages are installed first (scripts/packages.txt), then the two programs
# are built in build/.
set -euo pipefail
cd "$(dirname "$0")"
for arg in "$@"; do
  [[ "$arg" == -h || "$arg" == --help ]] && { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0; }
done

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
  cmake --build build -j"$(nproc)" --target vexa vexa-capture |
    awk -F'[][/]' '/^\[[0-9]+\/[0-9]+\]/ { p = int(100 * $2 / $3 / 10) * 10; if (p != last) { print "  build " p "%"; last = p; fflush() } next } { print; fflush() }'
fi
echo "  build/bin/vexa and build/bin/vexa-capture are up to date"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Running the presentation in a window (Escape or closing the window ends it)"
  exec build/bin/vexa "$@"
fi

# Software rendering is slow: without --size the capture is made at 640x360, which takes
# minutes rather than hours on a small machine. `./run.sh --size 1280x720` gives more detail.
args=("$@")
output=out/vexa.mp4
have_size=0 have_output=0
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --size|--size=*) have_size=1 ;;
    -o|--output|--frames-dir) have_output=1; output=${args[i + 1]:-} ;;
    --output=*|--frames-dir=*) have_output=1; output=${args[i]#*=} ;;
  esac
done
((have_size)) || args+=(--size 640x360)
if ((!have_output)); then
  mkdir -p out
  args=(-o "$output" "${args[@]}")
fi
echo "No display: capturing the presentation headless to $output instead (${args[*]}; this takes a while)"
build/bin/vexa-capture "${args[@]}"
echo "Wrote $(realpath -m "$output")"
