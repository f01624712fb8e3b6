#!/usr/bin/env bash
# Fetches the two Direct3D pieces the Wine checks need from the newer Debian suite into a
# cache folder, without installing anything: Wine 10's HLSL compiler (d3dcompiler_47.dll,
# vkd3d-shader 1.14, from libwine) and DXVK 2.6 (dxvk-wine64), a second Direct3D 11 runtime.
#   scripts/wine-runtimes.sh [CACHE]      (default: build-windows/wine-runtimes)
# Leaves CACHE/compiler/{d3dcompiler_47.dll,wined3e.dll} and CACHE/dxvk/{d3d11.dll,dxgi.dll};
# a second run with the files present does nothing. apt runs on a configuration of its own
# (sources list, state and cache folders under CACHE/apt): the system's apt is not touched.
# Environment: VEXA_DEBIAN_MIRROR (default: the first archive of the system's sources),
# VEXA_DEBIAN_SUITE (default: trixie).
#
# Wine 8 runs Wine 10's compiler as a native DLL once two things are patched in the cached
# copies: the "Wine builtin DLL" mark at offset 0x40 is cleared (Wine refuses a builtin DLL
# as a native override), and the compiler's import of wined3d.dll, which exports the
# vkd3d-shader compiler, is renamed to wined3e.dll, a copy of Wine 10's wined3d.dll (Wine 8's
# own wined3d.dll would otherwise answer with its older compiler). Its other imports resolve
# against Wine 8.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${1:-build-windows/wine-runtimes}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
if [[ -f "$cache/compiler/d3dcompiler_47.dll" && -f "$cache/compiler/wined3e.dll" &&
      -f "$cache/dxvk/d3d11.dll" && -f "$cache/dxvk/dxgi.dll" ]]; then
  exit 0
fi
for tool in apt-get dpkg-deb python3; do
  command -v "$tool" >/dev/null || { echo "wine-runtimes: $tool not found" >&2; exit 1; }
done

system_mirror() {
  local uri
  uri=$(grep -hm1 '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | head -n1 || true)
  [[ -n "$uri" ]] || uri=$(grep -hm1 '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' || true)
  echo "${uri:-http://deb.debian.org/debian}"
}
mirror=${VEXA_DEBIAN_MIRROR:-$(system_mirror)}
suite=${VEXA_DEBIAN_SUITE:-trixie}

apt=$cache/apt
mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" > "$apt/sources.list"
: > "$apt/state/status"
options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
         -o "Dir::State=$apt/state" -o "Dir::State::Status=$apt/state/status" -o "Dir::Cache=$apt/cache"
         -o APT::Architecture=amd64 -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
echo "wine-runtimes: fetching libwine and dxvk-wine64 of $suite from $mirror"
apt-get "${options[@]}" -qq update
(cd "$apt/debs" && apt-get "${options[@]}" -qq download libwine dxvk-wine64)

# Only the four DLLs are unpacked.
unpacked=$apt/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked"
wine_dlls=./usr/lib/x86_64-linux-gnu/wine/x86_64-windows
dpkg-deb --fsys-tarfile "$apt"/debs/libwine_*.deb |
  tar -x -C "$unpacked" "$wine_dlls/d3dcompiler_47.dll" "$wine_dlls/wined3d.dll"
dpkg-deb --fsys-tarfile "$apt"/debs/dxvk-wine64_*.deb |
  tar -x -C "$unpacked" ./usr/lib/dxvk/wine64/d3d11.dll.so ./usr/lib/dxvk/wine64/dxgi.dll.so

mkdir -p "$cache/compiler" "$cache/dxvk"
python3 - "$unpacked/$wine_dlls" "$cache/compiler" <<'PY'
import os, sys
source, target = sys.argv[1], sys.argv[2]
MARK = b"Wine builtin DLL"

def patched(name, renames=()):
    data = bytearray(open(os.path.join(source, name), "rb").read())
    if data[0x40:0x40 + len(MARK)] != MARK:
        sys.exit(f"wine-runtimes: {name} has no builtin mark at 0x40; not the expected file")
    data[0x40:0x40 + len(MARK)] = bytes(len(MARK))
    for old, new in renames:
        if data.count(old) != 1:
            sys.exit(f"wine-runtimes: {name} names {old.decode()} {data.count(old)} times, expected once")
        data = data.replace(old, new)
    return data

outputs = {
    "d3dcompiler_47.dll": patched("d3dcompiler_47.dll", [(b"wined3d.dll", b"wined3e.dll")]),
    "wined3e.dll": patched("wined3d.dll"),
}
for name, data in outputs.items():
    with open(os.path.join(target, name + ".partial"), "wb") as f:
        f.write(data)
    os.replace(os.path.join(target, name + ".partial"), os.path.join(target, name))
PY
cp "$unpacked/usr/lib/dxvk/wine64/d3d11.dll.so" "$cache/dxvk/d3d11.dll"
cp "$unpacked/usr/lib/dxvk/wine64/dxgi.dll.so" "$cache/dxvk/dxgi.dll"
debs=$(cd "$apt/debs" && ls *.deb | tr "\n" " ")
rm -rf "$unpacked" "$apt/debs" "$apt/cache/archives"/*.deb
echo "wine-runtimes: ${debs}-> $cache"
