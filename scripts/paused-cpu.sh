#!/usr/bin/env bash
# CPU of a paused presentation: starts `vexa` under Xvfb at 1280x720 on a scene, lets it run,
# presses Space, waits for the pause to settle and reads the process's CPU time over a span
# (all its threads: the frame loop, the driver's rasteriser threads, the audio thread).
#   scripts/paused-cpu.sh [VEXA...]     (default build/bin/vexa; several binaries run in turn)
# Prints, per binary, the CPU seconds over the span as a percentage of one core, and the same
# while playing. Needs xvfb-run and xdotool (scripts/packages-test.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
span=${VEXA_PAUSED_SPAN:-10}
binaries=("$@")
((${#binaries[@]})) || binaries=(build/bin/vexa)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {
  local vexa=$1
  "$vexa" --size 1280x720 --from 10000 > /dev/null 2>&1 &
  local pid=$!
  sleep 8
  local wid
  wid=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [[ -n "$wid" ]] && xdotool windowfocus "$wid" 2>/dev/null || true
  local hz; hz=$(getconf CLK_TCK)
  local a; a=$(cpu_ticks "$pid"); sleep "$span"; local b; b=$(cpu_ticks "$pid")
  xdotool key --window "${wid:-0}" space; sleep 3
  local c; c=$(cpu_ticks "$pid"); sleep "$span"; local d; d=$(cpu_ticks "$pid")
  xdotool key --window "${wid:-0}" Escape; sleep 1
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  awk -v p=$((b - a)) -v q=$((d - c)) -v hz="$hz" -v s="$span" -v n="$vexa" \
    'BEGIN { printf "%s: playing %.0f %% of one core, paused %.1f %%\n", n, 100 * p / hz / s, 100 * q / hz / s }'
}
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
for vexa in "${binaries[@]}"; do measure "$vexa"; done
