#!/usr/bin/env bash
# Cross-compiles the Windows build into build-windows/ with mingw-w64 and packs the zip
# build-windows/vexa-VERSION-windows-x64.zip. Linking vexa.exe checks that it imports only
# DLLs that Windows 10 ships (cmake/CheckWindowsImports.cmake).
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
# The zip for users: vexa.exe and its README.txt (cmake/VexaPackage.cmake).
if [[ -f build-windows/bin/vexa.exe ]]; then
  (cd build-windows && cpack -G ZIP >/dev/null)
  echo "Windows zip: $(ls -1 "$PWD"/build-windows/vexa-*-windows-x64.zip)"
fi
echo "Windows programs:"
ls -1 build-windows/bin/*.exe build-windows/smoke/*.exe 2>/dev/null || echo "  (none)"
