#!/usr/bin/env bash
# Tries a vexa.lv2 plugin in a real LV2 host: jalv under JACK's dummy backend (no sound card),
# played by a JACK MIDI client (jack_midiseq: two notes looping), its output recorded with
# jack_rec and measured. Not part of the test run.
#   scripts/try-jalv.sh [BUNDLE_DIR] [PLUGIN]    (default: build/lib/lv2, urn:vexa:lv2:saw)
# Installs jackd2 and jalv when missing (root). Note: jackd2's headers replace libjack-dev,
# which librtmidi-dev then keeps using.
set -euo pipefail
cd "$(dirname "$0")/.."
bundles=$(realpath "${1:-build/lib/lv2}")
plugin=${2:-urn:vexa:lv2:saw}
[[ -f "$bundles/vexa.lv2/manifest.ttl" ]] || { echo "try-jalv: no vexa.lv2 in $bundles (build first)" >&2; exit 1; }
scripts/ensure-packages.sh <(printf '%s\n' jackd2 jalv) >/dev/null
work=$(mktemp -d /tmp/vexa-try-jalv.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT
export JACK_DEFAULT_SERVER="vexa-try-$$" LV2_PATH="$bundles"
jackd -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 & pids+=($!)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
# The saw synth's settings of the plugin test, so that it sounds; jalv keeps running while its stdin is open.
sleep 30 | jalv -x -n vexa -c tune=128 -c detune=128 -c attack=10 -c decay=50 -c sustain=180 -c hold=40 \
  -c release=60 -c filterType=1 -c cutoff=140 -c resonance=40 "$plugin" >"$work/jalv.log" 2>&1 & pids+=($!)
for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q '^vexa:out_r' && break; sleep 0.1; done
jack_lsp | grep -q '^vexa:events' || { echo "try-jalv: jalv did not start the plugin:" >&2; cat "$work/jalv.log" >&2; exit 1; }
jack_midiseq keys 44100 0 60 20000 22050 64 20000 >/dev/null 2>&1 & pids+=($!)
sleep 0.3
jack_connect keys:out vexa:events
jack_rec -f "$work/take.wav" -d 3 -b 16 vexa:out_l vexa:out_r >"$work/rec.log" 2>&1
python3 - "$work/take.wav" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
data = w.readframes(w.getnframes())
s = struct.unpack('<%dh' % (len(data) // 2), data)
peak = max(abs(x) for x in s)
rms = (sum(x * x for x in s) / len(s)) ** 0.5
print(f"try-jalv: recorded {w.getnframes()} frames, peak {peak}, rms {rms:.0f}")
sys.exit(0 if peak > 0 else 1)
PY
echo "try-jalv: the take is $work/take.wav"
