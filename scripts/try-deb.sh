#!/usr/bin/env bash
# Tries the Debian package as a new user would: a fresh Debian 12 root (debootstrap minbase),
# `apt-get install ./vexa_VERSION_amd64.deb`, then a short video capture, a song render and
# the presentation under Xvfb.
#   scripts/try-deb.sh [PACKAGE.deb]      (default: scripts/build-deb.sh builds one)
# Needs root and the Debian archive (debootstrap is installed when missing). The pristine root is made once and kept as a
# tarball in $VEXA_TRY_DEB_CACHE (default ~/.cache/vexa-try-deb), together with the packages
# apt downloads; every run unpacks a new root from it, so each try starts clean.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
cache=${VEXA_TRY_DEB_CACHE:-$HOME/.cache/vexa-try-deb}
mirror=${VEXA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [[ $(id -u) -ne 0 ]]; then echo "try-deb: needs root (debootstrap, chroot)" >&2; exit 1; fi
scripts/ensure-packages.sh scripts/packages-release.txt
deb=${1:-}
if [[ -z "$deb" ]]; then
  echo "try-deb: [$(( $(date +%s) - start )) s] building the package (scripts/build-deb.sh)"
  deb=$(scripts/build-deb.sh | tail -1) || { echo "try-deb: the package build failed (above)" >&2; exit 1; }
fi
[[ -f "$deb" ]] || { echo "try-deb: no package at '$deb'" >&2; exit 1; }

mkdir -p "$cache/archives/partial"
if [[ ! -f "$cache/bookworm-minbase.tar" ]]; then
  echo "try-deb: making the Debian 12 minbase root (once; cached in $cache)"
  fresh=$(mktemp -d "$cache/debootstrap.XXXXXX")
  debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { echo "try-deb: debootstrap failed, see $cache/debootstrap.log" >&2; rm -rf "$fresh"; exit 1; }
  tar --numeric-owner -C "$fresh" -cf "$cache/bookworm-minbase.tar.part" . && mv "$cache/bookworm-minbase.tar.part" "$cache/bookworm-minbase.tar"
  rm -rf "$fresh"
fi

root=$(mktemp -d /tmp/vexa-try-deb.XXXXXX)
trap 'rm -rf "$root"' EXIT
tar --numeric-owner -C "$root" -xf "$cache/bookworm-minbase.tar"
chmod 755 "$root"  # after tar, which restores the mode of mktemp's folder: apt's _apt reads here
echo "try-deb: [$(( $(date +%s) - start )) s] a new root unpacked from the cached one"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# dpkg without an fsync per file, as container images of Debian set it: the root is thrown
# away after the try, and the install is what it would be otherwise.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/try-deb-unsafe-io"
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")

# What runs inside the root: the install as a user would type it, then the programs.
cat >"$root/tmp/try.sh" <<SCRIPT
set -eu
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
cd /tmp
t0=\$(date +%s)
step() { echo "try-deb: [\$(( \$(date +%s) - t0 )) s] \$*"; }
step "apt-get update"
apt-get update -qq
step "apt-get install $package"
apt-get install -y -qq $package >/tmp/apt.log 2>&1 || { tail -20 /tmp/apt.log; exit 1; }
vexa --version; vexa-song --version; vexa-capture --version; vexa-inspect --version
vexa-capture-cluster --help >/dev/null
# What a desktop and a shell find: a manual page per program, the menu entry, its icons,
# the metainfo, completion, the copyright file and the changelog.
for file in /usr/share/man/man1/vexa.1.gz /usr/share/man/man1/vexa-song.1.gz /usr/share/man/man1/vexa-capture.1.gz \
    /usr/share/man/man1/vexa-capture-cluster.1.gz /usr/share/man/man1/vexa-inspect.1.gz \
    /usr/share/applications/org.vexademo.vexa.desktop /usr/share/icons/hicolor/256x256/apps/org.vexademo.vexa.png \
    /usr/share/icons/hicolor/48x48/apps/org.vexademo.vexa.png /usr/share/metainfo/org.vexademo.vexa.metainfo.xml \
    /usr/share/bash-completion/completions/vexa-song /usr/share/doc/vexa/copyright /usr/share/doc/vexa/changelog.gz; do
  [ -f "\$file" ] || { echo "try-deb: the package lacks \$file"; exit 1; }
done
# The programs need no compiler, build tool or headers: none may come with the package.
build_only=\$(dpkg-query -W -f='\${Package}\n' | grep -E '^(gcc|g\+\+|cpp|clang|cmake|ninja-build|make|pkg-config)(-[0-9.]+)?\$|-dev\$' || true)
[ -z "\$build_only" ] || { echo "try-deb: build-only packages came with it:" \$build_only; exit 1; }
step "vexa-capture -o x.mp4 --size 320x180 --from 0 --to 3000"
vexa-capture -o x.mp4 --size 320x180 --from 0 --to 3000
ffprobe -v error -show_entries stream=codec_name,width,height,duration -of compact x.mp4
step "vexa-song render -o x.wav"
vexa-song render -o x.wav
ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration -of compact x.wav
step "vexa under Xvfb (xvfb and xauth installed for the try only)"
apt-get install -y -qq --no-install-recommends xvfb xauth >/tmp/apt-xvfb.log 2>&1 || { tail -20 /tmp/apt-xvfb.log; exit 1; }
status=0
timeout 10 xvfb-run -a -s "-screen 0 640x360x24" vexa --size 640x360 >/tmp/vexa.log 2>&1 || status=\$?
cat /tmp/vexa.log
# Still running when the timeout ends it (124) means it started and kept presenting.
[ "\$status" -eq 124 ] || { echo "try-deb: vexa ended with status \$status"; exit 1; }
step "vexa was still presenting after 10 s"
echo "try-deb: inside the root: \$(( \$(date +%s) - t0 )) s"
SCRIPT

# A private mount namespace: the root's /proc, /dev and apt cache vanish with it.
unshare --mount --fork /bin/sh -c '
  set -e
  mount -t proc proc "$1/proc"
  mount --rbind /dev "$1/dev"
  mount -t tmpfs tmpfs "$1/dev/shm"
  mount --bind "$2" "$1/var/cache/apt/archives"
  chroot "$1" /bin/sh /tmp/try.sh' sh "$root" "$cache/archives"
rm -rf "$root"
echo "try-deb: all passed in $(( $(date +%s) - start )) s (the root removed)"
