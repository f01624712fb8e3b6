#!/usr/bin/env bash
# Runs the Windows smoke programs (tests/windows) under Wine on a virtual X server
# and compares what they compute with the Linux build. .ci/run runs it after wine-verify.sh.
#   scripts/wine-smoke.sh
# Needs the packages of scripts/packages-windows.txt (installed when missing; without
# pulseaudio the DirectSound check is left out). The Wine prefix lives in build-windows/wine-prefix
# (about 700 MB; set WINEPREFIX to use another).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/ensure-packages.sh scripts/packages-windows.txt

scripts/build-windows.sh >/dev/null
runtimes=${VEXA_WINE_RUNTIMES:-$root/build-windows/wine-runtimes}
scripts/wine-runtimes.sh "$runtimes"
if [[ ! -x build/bin/vexa-song ]]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build -j8 --target vexa-song vexa_platform_gsm >/dev/null
fi

run=build-windows/smoke-run
source scripts/wine-common.sh
wine_run_dir "$run"
mkdir -p "$run/gpu"
if [[ -f build-windows/smoke/smoke-gpu-tests.exe ]]; then
  cp build-windows/smoke/smoke-gpu-tests.exe "$runtimes"/compiler/*.dll "$run/gpu/"
fi

# Linux references: the smoke song rendered by vexa-song, GSM decoded by libgsm. vexa-song's
# progress lines go to a log, shown when it fails.
song() {
  build/bin/vexa-song "$@" >/dev/null 2>>"$run/vexa-song.log" ||
    { echo "wine-smoke: vexa-song $1 failed:"; cat "$run/vexa-song.log"; exit 1; } >&2
}
song compile scripts/wine-smoke/smoke-song.txt -o "$run/smoke-song.bin"
song render "$run/smoke-song.bin" -o "$run/smoke-song.wav"
song render -o "$run/compiled-song.wav"
python3 - "$run/tone.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * (220 + 300 * i / 44100) * i / 44100)))
                       for i in range(44100)))
PY
song gsm-encode "$run/tone.wav" -o "$run/tone.gsm"
g++ -std=c++20 -O2 -I. scripts/wine-smoke/gsm_reference.cpp build/lib/libvexa_platform_gsm.a -lgsm -o "$run/gsm_reference"
"$run/gsm_reference" "$run/tone.gsm" > "$run/gsm-linux.txt"
play=()
if start_null_sink "$run/pulseaudio.log"; then
  play=(--play)
else
  echo "wine-smoke: pulseaudio not found, leaving out the DirectSound check"
fi

smoke=build-windows/smoke
[[ -d "$WINEPREFIX" ]] || echo "wine-smoke: creating the Wine prefix (first run only)"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "
  wineboot -i >/dev/null 2>&1
  # Xvfb has no window manager: Wine places the windows itself.
  wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine $smoke/smoke-synth.exe --pcm '$(win "$root/$run/compiled-song.pcm")' > $run/synth-compiled.txt; echo \$? > $run/synth-compiled.rc
  wine $smoke/smoke-synth.exe '$(win "$root/$run/smoke-song.bin")' --pcm '$(win "$root/$run/smoke-song.pcm")' > $run/synth-song.txt; echo \$? > $run/synth-song.rc
  # In a Wine virtual desktop, which offers 20 display modes (plain Xvfb has one).
  wine explorer /desktop=vexa-smoke,1920x1080 $smoke/smoke-dialog.exe > $run/dialog.txt; echo \$? > $run/dialog.rc
  wine $smoke/smoke-d3d11.exe > $run/d3d11.txt; echo \$? > $run/d3d11.rc
  wine $smoke/smoke-watch.exe > $run/watch.txt; echo \$? > $run/watch.rc
  wine $smoke/smoke-sound.exe --gsm '$(win "$root/$run/tone.gsm")' ${play[*]:-} > $run/sound.txt 2>/dev/null; echo \$? > $run/sound.rc
  if [ -x $smoke/smoke-text.exe ]; then wine $smoke/smoke-text.exe > $run/text.txt; echo \$? > $run/text.rc; fi
  if [ -x $run/gpu/smoke-gpu-tests.exe ]; then
    # With Wine 10's compiler beside the program, and its messages, to say why failures failed.
    cd $run/gpu && VEXA_SHADER_LOG=1 WINEDLLOVERRIDES='mscoree,mshtml=;d3dcompiler_47=n;wined3e=n' \
      wine smoke-gpu-tests.exe > $root/$run/gpu-tests.txt 2>&1; cd $root
  fi
  wineserver -w" 2>"$run/wine-stderr.txt" || status=1

for part in dialog d3d11 watch sound text; do
  [[ -f "$run/$part.txt" ]] || continue
  echo "== $part"
  tr -d '\r' < "$run/$part.txt"
  [[ "$(cat "$run/$part.rc" 2>/dev/null)" == 0 ]] || { echo "wine-smoke: $part failed"; status=1; }
done

# The GPU-layer tests on Direct3D 11: informational, since Wine 10's HLSL compiler lacks
# features some test programs use (geometry-shader syntax, RWTexture2D::GetDimensions).
if [[ -f "$run/gpu-tests.txt" ]]; then
  echo "== GPU-layer tests on Direct3D 11 with Wine 10's compiler (informational, never a failure of this run)"
  summary() { tr -d '\r' < "$run/gpu-tests.txt" | sed -n "s/^\[  $1  \] \([0-9][0-9]*\) test.*/\1/p" | tail -1; }
  passed=$(summary PASSED) gaps=$(summary FAILED)
  echo "   ${passed:-0} passed, ${gaps:-0} known gaps (programs Wine 10's HLSL compiler cannot build)"
  echo "   compiler messages behind the known gaps:"
  tr -d '\r' < "$run/gpu-tests.txt" | grep -v ':err:' | grep -oE 'E50[0-9]+: .*' | sort | uniq -c | sort -rn |
    sed 's/^/   /'
fi

compare() {  # what, Windows line, Linux line
  if [[ "$2" == "$3" ]]; then echo "ok   $1: $2"; else echo "FAIL $1: Windows '$2', Linux '$3'"; status=1; fi
}
echo "== synth and codec against Linux"
for song in compiled-song smoke-song; do
  if [[ -f "$run/$song.pcm" ]]; then
    scripts/wine-smoke/compare_pcm.py "$song" "$run/$song.pcm" "$run/$song.wav" || status=1
  else
    echo "FAIL $song: smoke-synth wrote no samples"; status=1
  fi
done
compare "GSM 6.10 (ACM vs libgsm)" "$(tr -d '\r' < "$run/sound.txt" | grep 'gsm pcm-bytes' | sed 's/^ *//')" \
  "$(sed 's/^ *//' "$run/gsm-linux.txt")"
if [[ $status == 0 ]]; then echo "wine-smoke: all passed"; else echo "wine-smoke: FAILED (logs in $run)"; fi
exit $status
