#!/usr/bin/env bash
# Builds the Debian package from a Release build in build-deb/ (no tests, no benchmarks):
#   scripts/build-deb.sh [extra cmake arguments]
# and prints the package's path (build-deb/vexa_VERSION_amd64.deb). In any other build tree
# `cpack -G DEB` does the same.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build build-deb -j"$jobs"
(cd build-deb && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CPACK_PACKAGE_VERSION:STRING=//p; s/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt | head -1)
ls -1 "$PWD"/build-deb/vexa_"$version"_*.deb
