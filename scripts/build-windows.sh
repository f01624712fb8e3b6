#!/usr/bin/env bash
# Cross-compiles the Windows build into build-windows/ with mingw-w64.
#   scripts/build-windows.sh [extra cmake arguments]
# Needs: apt-get install g++-mingw-w64-x86-64 (and wine wine64 for scripts/wine-smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "build-windows: x86_64-w64-mingw32-g++-posix not found (apt-get install g++-mingw-w64-x86-64)" >&2
  exit 1
fi
# -O2 as on Linux (RelWithDebInfo): GCC 12 at -O3 gives false -Wrestrict warnings on
# std::string concatenation.
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake -S . -B build-windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF "$@"
cmake --build build-windows -j"$jobs"
echo "Windows programs:"
ls -1 build-windows/bin/*.exe build-windows/smoke/*.exe 2>/dev/null || echo "  (none)"
