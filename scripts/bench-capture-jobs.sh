#!/usr/bin/env bash
# Parallel capture against one renderer, side by side in one run: the whole presentation
# (or the range given) captured with --jobs 1 and with the default number of renderers,
# the two wall-clock times, their ratio and the load of the machine before and after each, and a
# check that the two videos decode to the same frames and sound.
#   scripts/bench-capture-jobs.sh [--size WxH] [vexa-capture options...]   (default 640x360)
set -euo pipefail
cd "$(dirname "$0")/.."
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,6p' "$0"; exit 0; }
capture=build/bin/vexa-capture
[[ -x $capture ]] || { echo "bench-capture-jobs: build first (cmake --build build)" >&2; exit 1; }
args=("$@")
[[ " ${args[*]} " == *" --size "* ]] || args+=(--size 640x360)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {  # NAME JOBS...
  local name=$1; shift
  local load; load=$(cut -d' ' -f1-3 /proc/loadavg)
  local start; start=$(date +%s.%N)
  "$capture" -o "$dir/$name.mp4" "${args[@]}" "$@" 2>"$dir/$name.log"
  local seconds; seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  local after; after=$(cut -d' ' -f1-3 /proc/loadavg)
  printf '%-10s %7.1f s   (load before: %s, after: %s; %s)\n' "$name" "$seconds" "$load" "$after" "$(tail -1 "$dir/$name.log")"
  echo "$seconds" >"$dir/$name.seconds"
}
echo "vexa-capture ${args[*]} on $(nproc) cores"
run jobs-1 --jobs 1
run jobs-auto
awk -v a="$(cat "$dir/jobs-1.seconds")" -v b="$(cat "$dir/jobs-auto.seconds")" 'BEGIN { printf "speed-up: %.2fx\n", a / b }'
for name in jobs-1 jobs-auto; do
  ffmpeg -v error -i "$dir/$name.mp4" -f framemd5 - | grep -v '^#' >"$dir/$name.md5"
done
if cmp -s "$dir/jobs-1.md5" "$dir/jobs-auto.md5"; then
  echo "decoded frames and sound: identical ($(grep -c '^0,' "$dir/jobs-1.md5") frames)"
else
  echo "decoded frames or sound DIFFER" >&2
  exit 1
fi
