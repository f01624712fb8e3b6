#!/usr/bin/env bash
# Builds Vexa with its tests and runs them.
#   ./test.sh            the normal build in build/
#   ./test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   ./test.sh --synth    only the synthesizer and its tools (no graphics layers)
set -euo pipefail
cd "$(dirname "$0")"
build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# Line tables only (-g1): backtraces, sanitizer reports and profiles keep their file:line, and
# the build takes a quarter less time than with full debug information (for a debugger session
# configure a Debug build of your own). The sanitizer build is optimised at -O1: 40 % less
# compile time than -O2, and its tests run as fast.
optimise=-O2
for arg in "$@"; do
  case "$arg" in
    --asan) build=build-asan; optimise=-O1; options+=(-DVEXA_SANITIZE=ON -DVEXA_BUILD_BENCH=OFF) ;;
    --synth) build="$build-synth"; options+=(-DVEXA_GRAPHICS=OFF) ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
options+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimise -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimise -g1 -DNDEBUG")
scripts/ensure-packages.sh --tests
jobs=$(nproc)
# The build folder keeps its objects from run to run, so a run after editing one file rebuilds
# what depends on that file. It is configured afresh when test.sh last configured it otherwise:
# other options, a configuration changed by hand since (its cache differs), or other package
# lists (a library installed since is found). A clean clone, as in CI, configures afresh anyway.
configuration() {
  printf '%s\n' "${options[@]}"
  cat scripts/packages.txt scripts/packages-test.txt
  if [[ -f $build/CMakeCache.txt ]]; then sha256sum <"$build/CMakeCache.txt"; fi
}
stamp=$build/test.sh-configuration
fresh=(--fresh)
if [[ -f $stamp && "$(configuration)" == "$(cat "$stamp")" ]]; then fresh=(); fi
cmake "${fresh[@]}" -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
configuration >"$stamp"
cmake --build "$build" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Without a display the window tests run on a virtual X server.
runner=()
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  runner=(xvfb-run -a -s "-screen 0 1280x720x24")
fi
"${runner[@]}" ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 600
