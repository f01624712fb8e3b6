#!/usr/bin/env bash
# Starts vexa.exe's presentation under Wine on a virtual X server, in a Wine virtual desktop,
# as vexa-unattended.exe (the same program observed by its unattended mode, VEXA_SMOKE, see
# tests/windows/unattended_run.h): once with Cancel pressed in the
# setup dialog, then with Run pressed and Escape pressed after FRAMES presented frames.
# Prints what the program reported and fails unless both runs exit 0. Not part of CI.
#   scripts/wine-run-vexa.sh [FRAMES] [WxH]      (defaults: 180 frames, a 1280x720 desktop)
# Environment: VEXA_SMOKE_STYLE=0|1|2 selects Windowed, Fullscreen or Borderless in the
# dialog (default: the preselected Fullscreen); VEXA_SMOKE_FROM=MS starts the clock MS
# milliseconds in (27000 shows the first title card); WINEPREFIX overrides
# build-windows/wine-prefix. The last frame is kept in build-windows/vexa-run/last-frame.ppm.
# Needs the packages of scripts/packages-windows.txt (installed when missing; without
# pulseaudio the music runs silently on the performance counter).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
frames=${1:-180}
desktop=${2:-1280x720}
[[ "$frames" =~ ^[1-9][0-9]*$ ]] || { echo "wine-run-vexa: FRAMES must be a positive number, not '$frames'" >&2; exit 2; }
[[ "$desktop" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "wine-run-vexa: the desktop size must be WxH, not '$desktop'" >&2; exit 2; }
scripts/ensure-packages.sh scripts/packages-windows.txt

scripts/build-windows.sh >/dev/null
exe=build-windows/smoke/vexa-unattended.exe
[[ -f "$exe" ]] || { echo "wine-run-vexa: $exe was not built" >&2; exit 1; }

run=build-windows/vexa-run
rm -rf "$run" && mkdir -p "$run/home" "$run/xdg"
chmod 700 "$run/xdg"
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=" HOME=$root/$run/home XDG_RUNTIME_DIR=$root/$run/xdg
export VEXA_SMOKE_STYLE=${VEXA_SMOKE_STYLE:-} VEXA_SMOKE_FROM=${VEXA_SMOKE_FROM:-}
# The last frame read back, as a PPM (a Windows path for the program).
shot=$root/$run/last-frame.ppm
export VEXA_SMOKE_SHOT="Z:${shot//\//\\}"

# A null sink gives DirectSound a play cursor that moves in real time.
pulse_pid=
if command -v pulseaudio >/dev/null; then
  pulseaudio -n --daemonize=no --exit-idle-time=-1 -L module-null-sink -L module-native-protocol-unix \
    -L module-always-sink >"$run/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  trap '[[ -n "$pulse_pid" ]] && kill "$pulse_pid" 2>/dev/null || true' EXIT
  sleep 1
else
  echo "wine-run-vexa: pulseaudio not found, the music runs silently"
fi

[[ -d "$WINEPREFIX" ]] || echo "wine-run-vexa: creating the Wine prefix (first run only)"
# The virtual desktop is given to the program alone (AppDefaults), so that `wine PROGRAM`
# returns the program's own exit code; the key is removed again afterwards.
appkey='HKCU\Software\Wine\AppDefaults\vexa-unattended.exe\Explorer'
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "
  wineboot -i >/dev/null 2>&1
  # Xvfb has no window manager: Wine places the windows itself.
  wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v vexa-run /d $desktop /f >/dev/null 2>&1
  wine reg add '$appkey' /v Desktop /d vexa-run /f >/dev/null 2>&1
  VEXA_SMOKE=cancel wine $exe > $run/cancel.txt 2>$run/cancel-stderr.txt; echo \$? > $run/cancel.rc
  VEXA_SMOKE=$frames wine $exe > $run/run.txt 2>$run/run-stderr.txt; echo \$? > $run/run.rc
  wine reg delete '$appkey' /f >/dev/null 2>&1
  wineserver -w" 2>"$run/wine-stderr.txt" || status=1

for part in cancel run; do
  echo "== vexa-unattended.exe, VEXA_SMOKE=$([[ $part == cancel ]] && echo cancel || echo "$frames")"
  tr -d '\r' < "$run/$part.txt"
  rc=$(cat "$run/$part.rc" 2>/dev/null || echo none)
  echo "exit code $rc"
  [[ "$rc" == 0 ]] || { echo "wine-run-vexa: the $part run failed"; status=1; }
done
grep -q "frames presented" "$run/run.txt" || { echo "wine-run-vexa: no frames were presented"; status=1; }
if [[ $status == 0 ]]; then echo "wine-run-vexa: passed"; else echo "wine-run-vexa: FAILED (logs in $run)"; fi
exit $status
