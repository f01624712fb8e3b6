#!/usr/bin/env bash
# Renders a song and measures it: integrated loudness and true peak (ffmpeg's ebur128),
# sample peak, RMS bar by bar and a rough tempo estimate. With --solo, also renders each instrument of a song
# source alone (the routes of the others at amount 0) and prints its level bar by bar.
# usage: tools/measure-song/measure-song.sh [SONG] [--solo]   (default: data/vexa.song)
set -euo pipefail
cd "$(dirname "$0")/../.."
song=data/vexa.song
solo=0
for arg in "$@"; do
  case "$arg" in
    --solo) solo=1 ;;
    *) song=$arg ;;
  esac
done
bin=build/bin/vexa-song
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

measure() {
  "$bin" render "$1" -o "$tmp/out.wav"
  ffmpeg -hide_banner -nostats -i "$tmp/out.wav" -af ebur128=peak=true -f null - 2>&1 |
    awk '/Integrated loudness/{i=1} i&&/I:/{print "integrated", $2, $3} /True peak/{t=1} t&&/Peak:/{print "true peak", $2, $3}'
  python3 tools/measure-song/song_levels.py "$tmp/out.wav"
  [[ ${2:-} == tempo ]] && python3 tools/measure-song/tempo_estimate.py "$tmp/out.wav"
  return 0
}

echo "== $song"
measure "$song" tempo
if [[ $solo == 1 ]]; then
  # Instruments are the devices that have note columns: the unison synths of the song.
  for name in $(awk '$1=="device" && $3=="unison"{print $2}' "$song"); do
    echo "== $name alone"
    awk -v keep="$name" '
      $1=="device" && $3=="unison" { synth[$2]=1 }
      $1=="route" && ($2 in synth) && $2!=keep { print "route", $2, "->", $4, 0; next }
      { print }' "$song" >"$tmp/solo.song"
    measure "$tmp/solo.song"
  done
fi
