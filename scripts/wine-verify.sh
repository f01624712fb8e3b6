#!/usr/bin/env bash
# Checks the Windows build scene by scene: vexa-verify.exe (vexa.exe's presentation with the
# compute programs' output size from a constant, tests/windows) runs under Wine with Wine 10's
# HLSL compiler, once on Wine's own Direct3D 11 and once on DXVK, its clock frozen at each
# instant; every frame is compared with the same frame of the Linux vexa-capture.
#   scripts/wine-verify.sh [--instants T,T,...] [--runtimes wined3d,dxvk]
# Defaults: the twelve instants below, both runtimes. A frame fails when more than 0.5 % of
# its pixels differ by more than 3 %; at 0 and 139804 ms (the fades) every pixel of both
# must be exactly (255, 245, 250). The title cards use the same face on both sides: Open
# Sans Light, which the Wine prefix gets as the replacement of the face the cards ask for.
# Needs the packages of scripts/packages-windows.txt (installed when missing) and the Linux
# build's vexa-capture (built when missing); fetches the runtimes with scripts/wine-runtimes.sh.
# Environment: WINEPREFIX (default build-windows/wine-prefix), VEXA_WINE_RUNTIMES (the cache
# folder, default build-windows/wine-runtimes).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
instants=0,9320,18640,23300,27000,45000,65000,80000,100000,125000,132815,139804
runtimes=wined3d,dxvk
while (($#)); do
  case "$1" in
    --instants) instants=${2:?--instants needs a list}; shift 2 ;;
    --runtimes) runtimes=${2:?--runtimes needs a list}; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "wine-verify: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$instants" =~ ^[0-9]+(,[0-9]+)*$ ]] || { echo "wine-verify: --instants must be numbers separated by commas" >&2; exit 2; }
for r in ${runtimes//,/ }; do
  [[ "$r" == wined3d || "$r" == dxvk ]] || { echo "wine-verify: unknown runtime '$r' (wined3d, dxvk)" >&2; exit 2; }
done
fade_colour=255,245,250
end_ms=139805

step() { echo "wine-verify: $* ($(( $(date +%s) - started )) s)"; }
started=$(date +%s)
scripts/ensure-packages.sh scripts/packages-windows.txt
cache=${VEXA_WINE_RUNTIMES:-$root/build-windows/wine-runtimes}
scripts/wine-runtimes.sh "$cache"
step "building the Windows programs"
scripts/build-windows.sh >/dev/null
if [[ ! -x build/bin/vexa-capture ]]; then
  step "building vexa-capture"
  [[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target vexa-capture >/dev/null
fi

run=$root/build-windows/verify-run
rm -rf "$run" && mkdir -p "$run/home" "$run/xdg" "$run/linux"
chmod 700 "$run/xdg"
g++ -std=c++20 -O2 scripts/wine-verify/compare_frames.cpp -lpng -o "$run/compare_frames"

# Each instant T with the frame a capture draws before it: at the highest frame rate (up to
# the capture's 240) whose schedule has a frame at exactly T, the frame before that one.
schedule=$(python3 - "$instants" "$end_ms" <<'PY'
import sys
end = int(sys.argv[2])
for t in (int(x) for x in sys.argv[1].split(",")):
    if t >= end: sys.exit(f"wine-verify: instant {t} is past the end ({end} ms)")
    if t == 0: print(0, 240, -1); continue
    for fps in range(240, 0, -1):
        k = -(-t * fps // 1000)                      # the first frame at or after t
        if k * 1000 // fps == t: print(t, fps, (k - 1) * 1000 // fps); break
PY
)
at=()
while read -r t fps preceding; do
  if ((preceding < 0)); then at+=("$t"); else at+=("$preceding:$t"); fi
done <<< "$schedule"

step "Linux frames (vexa-capture, EGL on llvmpipe)"
while read -r t fps preceding; do
  from=$(( preceding < 0 ? t : preceding ))
  build/bin/vexa-capture --size 1280x720 --fps "$fps" --from "$from" --to $((t + 1)) \
    --frames-dir "$run/linux/$t" >"$run/linux/$t.log" 2>&1 || { echo "wine-verify: vexa-capture failed at $t ms"; cat "$run/linux/$t.log"; exit 1; }
  k=$(( (t * fps + 999) / 1000 ))
  mv "$run/linux/$t/$(printf 'frame_%06d.png' "$k")" "$run/linux/frame_$t.png"
done <<< "$schedule"

export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all} HOME=$run/home XDG_RUNTIME_DIR=$run/xdg
export DXVK_LOG_PATH=$run DXVK_STATE_CACHE=0
win() { echo "Z:${1//\//\\}"; }
[[ -d "$WINEPREFIX" ]] || step "creating the Wine prefix (first run only)"
fonts=$WINEPREFIX/drive_c/windows/Fonts
status=0
for runtime in ${runtimes//,/ }; do
  step "vexa-verify.exe on $([[ $runtime == dxvk ]] && echo DXVK || echo "Wine's Direct3D")"
  dir=$run/$runtime
  mkdir -p "$dir/frames"
  cp build-windows/smoke/vexa-verify.exe "$cache"/compiler/*.dll "$dir/"
  overrides="mscoree,mshtml=;d3dcompiler_47=n;wined3e=n"
  if [[ $runtime == dxvk ]]; then
    cp "$cache"/dxvk/*.dll "$dir/"
    overrides="$overrides;d3d11,dxgi=n"
  fi
  # The program in a 1280x720 Wine virtual desktop of its own (AppDefaults, so that
  # `wine vexa-verify.exe` returns its exit code); no sound server: the clock is frozen.
  appkey='HKCU\Software\Wine\AppDefaults\vexa-verify.exe\Explorer'
  xvfb-run -a -s "-screen 0 1280x720x24" sh -c "
    wineboot -i >/dev/null 2>&1
    mkdir -p '$fonts' && cp /usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf '$fonts/'
    wine reg add 'HKCU\\Software\\Wine\\Fonts\\Replacements' /v 'Segoe UI Light' /d 'Open Sans Light' /f >/dev/null 2>&1
    wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v vexa-verify /d 1280x720 /f >/dev/null 2>&1
    wine reg add '$appkey' /v Desktop /d vexa-verify /f >/dev/null 2>&1
    cd '$dir' && WINEDLLOVERRIDES='$overrides' VEXA_SMOKE=1 VEXA_SMOKE_AT='$(IFS=,; echo "${at[*]}")' \
      VEXA_SMOKE_FRAMES='$(win "$dir/frames")' wine vexa-verify.exe > run.txt 2> stderr.txt; echo \$? > run.rc
    wine reg delete '$appkey' /f >/dev/null 2>&1
    wineserver -w" 2>"$dir/wine-stderr.txt" || status=1
  tr -d '\r' < "$dir/run.txt" | grep -E 'start-up build|programs compiled|window|frames presented' | sed 's/^/  /'
  rc=$(cat "$dir/run.rc" 2>/dev/null || echo none)
  [[ "$rc" == 0 ]] || { echo "wine-verify: vexa-verify.exe exited with $rc (logs in $dir)"; status=1; }
  grep -q "left empty: none" "$dir/run.txt" || { echo "wine-verify: not every program compiled"; status=1; }
  while read -r t fps preceding; do
    extra=()
    [[ $t == 0 || $t == $((end_ms - 1)) ]] && extra=(--colour "$fade_colour")
    printf '  %6d ms: ' "$t"
    if [[ ! -f "$dir/frames/frame_$t.ppm" ]]; then echo "no frame written  FAIL"; status=1; continue; fi
    "$run/compare_frames" "$dir/frames/frame_$t.ppm" "$run/linux/frame_$t.png" "${extra[@]}" || status=1
  done <<< "$schedule"
done
if [[ $status == 0 ]]; then step "passed"; else step "FAILED (logs in $run)"; fi
exit $status
