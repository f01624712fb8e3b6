# Shared by the scripts that run the Windows build under Wine (sourced, not run).

# wine_run_dir DIR: a fresh run folder with a private HOME and XDG_RUNTIME_DIR in it, and the
# Wine environment: WINEPREFIX (default build-windows/wine-prefix), WINEDEBUG (default -all),
# WINEDLLOVERRIDES without the .NET and HTML installers a new prefix would ask for.
wine_run_dir() {
  local dir
  dir=$(realpath -m "$1")
  rm -rf "$dir" && mkdir -p "$dir/home" "$dir/xdg"
  chmod 700 "$dir/xdg"
  export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine-prefix}
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=" HOME=$dir/home XDG_RUNTIME_DIR=$dir/xdg
}

# win PATH: an absolute path as the program sees it under Wine.
win() { echo "Z:${1//\//\\}"; }

# start_null_sink LOG: a PulseAudio null sink on the private XDG_RUNTIME_DIR, which gives
# DirectSound a play cursor that moves in real time; stopped when the script exits. Returns 1
# when pulseaudio is not installed.
start_null_sink() {
  command -v pulseaudio >/dev/null || return 1
  pulseaudio -n --daemonize=no --exit-idle-time=-1 -L module-null-sink -L module-native-protocol-unix \
    -L module-always-sink >"$1" 2>&1 &
  pulse_pid=$!
  trap 'kill "$pulse_pid" 2>/dev/null || true' EXIT
  sleep 1
}
