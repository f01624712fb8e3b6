#!/usr/bin/env bash
# Fuzzes every libFuzzer target side by side for SECONDS in all (default 60; each target runs
# the whole time, in parallel with the others):
#   reader    the song reader, and a short render of every song it accepts
#   services  the same with the libgsm decoder and a sound bank carried by the input
#   text      source -> compile -> decompile -> compile, and blob -> decompile -> compile
#   midi      the MIDI file reader, and the import of what it accepts
# Seeds: small songs over every device type (and their sources, and songs with samplers over
# a small bank); dictionaries of the formats. Logs stay in build-fuzz/fuzz-TARGET.log.
#   scripts/fuzz.sh [--only TARGET] [SECONDS]      (--midi: --only midi)
set -euo pipefail
cd "$(dirname "$0")/.."
targets="reader services text midi"
case "${1:-}" in
  --only) targets=${2:?--only needs a target}; shift 2 ;;
  --midi) targets=midi; shift ;;
esac
seconds=${1:-60}
case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a number, not '$seconds'" >&2; exit 2 ;; esac
for t in $targets; do
  case "$t" in reader|services|text|midi) ;; *) echo "fuzz.sh: no target '$t' (reader, services, text, midi)" >&2; exit 2 ;; esac
done
scripts/ensure-packages.sh --tests
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON \
  -DVEXA_GRAPHICS=OFF -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF >/dev/null
binaries=song_seeds
for t in $targets; do
  case "$t" in midi) binaries+=" midi_reader_fuzz" ;; *) binaries+=" song_${t}_fuzz" ;; esac
done
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$(nproc)" --target $binaries

# New inputs go to the first folder; the seeds are read from the second.
run() {  # TARGET BINARY SEED-KIND MAX-LEN [DICT]
  local target=$1 binary=$2 kind=$3 maxlen=$4 dict=${5:-}
  local corpus=build-fuzz/corpus-$target seeds=build-fuzz/seeds-$target
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  if [ "$kind" != none ]; then build-fuzz/fuzz/song_seeds "$seeds" "$maxlen" "$kind" >/dev/null; fi
  build-fuzz/fuzz/"$binary" "$corpus" "$seeds" ${dict:+-dict=$dict} -max_total_time="$seconds" -max_len="$maxlen" \
    -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 >build-fuzz/fuzz-"$target".log 2>&1
}
declare -A pids
for t in $targets; do
  case "$t" in
    reader) run reader song_reader_fuzz blobs 4096 fuzz/song.dict & ;;
    services) run services song_services_fuzz services 8192 fuzz/song.dict & ;;
    text) run text song_text_fuzz text 4096 fuzz/source.dict & ;;
    midi) run midi midi_reader_fuzz none 2048 & ;;
  esac
  pids[$t]=$!
done
status=0
for t in $targets; do
  if wait "${pids[$t]}"; then result=ok; else result=FAILED; status=1; fi
  echo "== $t: $result (build-fuzz/fuzz-$t.log)"
  grep -E '^Dictionary:|seed corpus:|INITED' build-fuzz/fuzz-"$t".log || true
  tail -n 15 build-fuzz/fuzz-"$t".log
done
exit "$status"
