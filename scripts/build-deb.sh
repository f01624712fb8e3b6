#!/usr/bin/env bash
# Builds the Debian package from a Release build in build-deb/ (no tests, no benchmarks):
#   scripts/build-deb.sh [extra cmake arguments]
# and prints the package's path (build-deb/vexa_VERSION_amd64.deb) on standard output, the
# steps and the build's progress on standard error (the build's last lines if it fails).
# Its debug information goes into build-deb/vexa-dbgsym_VERSION_amd64.ddeb. In any other
# build tree `cpack -G DEB` does the same.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-progress.sh
scripts/ensure-packages.sh >&2
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
log=build-deb/build.log
# With debug information (-g), which cpack moves into the -dbgsym package; -O3 as a Release build.
echo "build-deb: configuring build-deb/ (its whole output in $log)" >&2
logged_build build-deb/configure.log cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O3 -g -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O3 -g -DNDEBUG" \
  -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF "$@"
echo "build-deb: building with $jobs jobs (a few minutes the first time)" >&2
logged_build "$log" cmake --build build-deb -j"$jobs"
echo "build-deb: packing (cpack)" >&2
logged_build build-deb/cpack.log sh -c 'cd build-deb && cpack -G DEB'
# The debug-symbols package as Debian makes them: its md5sums with paths inside the package
# (CPack 3.25 writes its own staging paths there), the .debug files not executable, and its
# documentation folder a link to the main package's, whose exact version it depends on.
for ddeb in build-deb/vexa-dbgsym_*.ddeb; do
  [[ -f "$ddeb" ]] || continue
  tree=$(mktemp -d)
  dpkg-deb -R "$ddeb" "$tree"
  find "$tree/usr/lib/debug" -type f -exec chmod 644 {} +
  mkdir -p "$tree/usr/share/doc" && ln -sfn vexa "$tree/usr/share/doc/vexa-dbgsym"
  (cd "$tree" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' | xargs md5sum >DEBIAN/md5sums)
  dpkg-deb --root-owner-group --build "$tree" "$ddeb" >/dev/null
  rm -rf "$tree"
done
version=$(sed -n 's/^CPACK_PACKAGE_VERSION:STRING=//p; s/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt | head -1)
ls -1 "$PWD"/build-deb/vexa-dbgsym_"$version"_*.ddeb >&2 2>/dev/null || true
ls -1 "$PWD"/build-deb/vexa_"$version"_*.deb
