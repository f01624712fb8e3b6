#!/usr/bin/env bash
# Renders the compiled-in song through every vector path (and thread count) this machine has
# and compares the WAV files' bytes with the recorded renders (16-bit and float).
#   scripts/synth-golden.sh [path/to/vexa-song]     (default: build/bin/vexa-song)
set -euo pipefail
cd "$(dirname "$0")/.."
song=${1:-build/bin/vexa-song}
expect_s16=57e2d90c2b4264283c225c2d73cab83728cabe3f0c913f69ded64eec6f66ce85
expect_f32=f3857adf416e2262c5d38216953f319e4fdc8dad9ec52dd80a36c1cb2c5fcb2f
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
threads_supported=0
"$song" render --help | grep -q -- --threads && threads_supported=1
status=0
for path in sse2 avx2; do
  for threads in 1 2 4; do
    args=(--vector-path "$path")
    if [[ $threads_supported == 1 ]]; then args+=(--threads "$threads"); elif [[ $threads != 1 ]]; then continue; fi
    if ! "$song" render "${args[@]}" -o "$tmp/s16.wav" 2>"$tmp/err"; then
      echo "$path, $threads threads: $(cat "$tmp/err")"; continue
    fi
    "$song" render "${args[@]}" --format f32 -o "$tmp/f32.wav" 2>/dev/null
    s16=$(sha256sum <"$tmp/s16.wav" | cut -d' ' -f1)
    f32=$(sha256sum <"$tmp/f32.wav" | cut -d' ' -f1)
    if [[ $s16 == "$expect_s16" && $f32 == "$expect_f32" ]]; then
      echo "$path, $threads threads: identical"
    else
      echo "$path, $threads threads: DIFFERENT (s16 $s16, f32 $f32)"; status=1
    fi
  done
done
exit $status
