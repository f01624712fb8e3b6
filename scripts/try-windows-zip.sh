#!/usr/bin/env bash
# Tries the Windows zip as a new user would, under Wine in a new, private prefix: unpacks
# build-windows/vexa-VERSION-windows-x64.zip (built when missing), starts vexa.exe from
# the unpacked folder on a virtual X server, presses Enter in the setup dialog (Run),
# lets the presentation run, presses Escape and expects exit code 0. Screenshots of the
# dialog and of the presentation are kept in build-windows/try-zip/.
#   scripts/try-windows-zip.sh [ZIP]
# Installs what it needs when missing (packages-windows.txt, packages-release.txt); xvfb and
# ffmpeg (the screenshots as PNGs) come with the Linux build's packages.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
zip=${1:-}
scripts/ensure-packages.sh scripts/packages-windows.txt
scripts/ensure-packages.sh scripts/packages-release.txt
if [[ -z "$zip" ]]; then
  echo "try-windows-zip: [$(( $(date +%s) - start )) s] building the zip (scripts/build-windows.sh; its output in build-windows/build.log)"
  source scripts/build-progress.sh
  logged_build build-windows/build.log scripts/build-windows.sh || exit 1
  zip=$(ls -1 build-windows/vexa-*-windows-x64.zip | tail -1)
fi
[[ -f "$zip" ]] || { echo "try-windows-zip: no zip at '$zip'" >&2; exit 1; }
out=$PWD/build-windows/try-zip
rm -rf "$out" && mkdir -p "$out"
work=$(mktemp -d /tmp/vexa-try-zip.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "try-windows-zip: [$(( $(date +%s) - start )) s] unpacking $zip into a new folder, a new Wine prefix"
unzip -q "$zip" -d "$work"
folder=$(ls -d "$work"/vexa-*-windows-x64)
ls -1 "$folder"
export WINEPREFIX=$work/prefix HOME=$work/home XDG_RUNTIME_DIR=$work/xdg WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Inside the X server: a new prefix, the program, the keys, the screenshots.
cat >"$work/session.sh" <<'SESSION'
set -u
shot() { xwd -root -silent > "$OUT/$1.xwd" && ffmpeg -loglevel error -y -i "$OUT/$1.xwd" "$OUT/$1.png" && rm "$OUT/$1.xwd"; }
wait_window() {  # a visible window whose name matches $1, within $2 seconds
  for _ in $(seq 1 "$2"); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0; sleep 1; done
  return 1
}
echo "making the Wine prefix"
wineboot -i >/dev/null 2>&1; wineserver -w
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
cd "$FOLDER"
echo "starting vexa.exe"
wine vexa.exe > "$OUT/vexa-stdout.txt" 2> "$OUT/vexa-stderr.txt" &
pid=$!
if wait_window "quorvel vexa engine" 60; then echo "setup dialog shown"; else echo "no setup dialog"; fi
sleep 1; shot dialog
echo "pressing Enter (Run)"
xdotool search --onlyvisible --name "quorvel vexa engine" windowactivate --sync key Return 2>/dev/null || xdotool key Return
if wait_window "quorvel design" 60; then echo "presentation window shown"; else echo "no presentation window"; fi
echo "waiting 30 s for the first title card"
sleep 30; shot presentation  # the first title card (27 s in): Wine's HLSL compiler leaves the scenes black
echo "pressing Escape"
xdotool search --onlyvisible --name "quorvel design" windowactivate --sync key Escape 2>/dev/null || xdotool key Escape
for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 1; done
if kill -0 $pid 2>/dev/null; then echo "still running after Escape"; kill $pid; wait $pid; echo "exit code none"; else wait $pid; echo "exit code $?"; fi
wineserver -k
SESSION
OUT=$out FOLDER=$folder xvfb-run -a -s "-screen 0 1920x1080x24" sh "$work/session.sh" | tee "$out/session.txt"
echo "try-windows-zip: screenshots in $out; took $(( $(date +%s) - start )) s"
grep -q "setup dialog shown" "$out/session.txt" && grep -q "presentation window shown" "$out/session.txt" &&
  grep -q "exit code 0" "$out/session.txt" || { echo "try-windows-zip: FAILED"; exit 1; }
echo "try-windows-zip: passed"
