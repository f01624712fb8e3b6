#!/usr/bin/env bash
# Installs the Debian packages of one or more lists that are missing.
#   scripts/ensure-packages.sh            scripts/packages.txt: the build and the programs
#   scripts/ensure-packages.sh --tests    that and scripts/packages-test.txt (tests, fuzzing)
#   scripts/ensure-packages.sh LIST...    the lists given
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=()
for arg in "$@"; do
  case "$arg" in
    --tests) lists+=("$here/packages.txt" "$here/packages-test.txt") ;;
    *) lists+=("$arg") ;;
  esac
done
((${#lists[@]})) || lists=("$here/packages.txt")
missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < <(cat "${lists[@]}")
if ((${#missing[@]})); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    # Without root, sudo only where it can be asked; otherwise the one line to run as root.
    if ! command -v sudo >/dev/null; then
      echo "ensure-packages: ${#missing[@]} Debian packages are missing; as root run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}"
  echo "  updating the package lists (apt-get update)"
  $sudo apt-get update -qq
  # One line per package downloaded, unpacked and set up.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}" |
    grep --line-buffered -E '^(Get:|Unpacking|Setting up)' | sed -u 's/^/  /' || true
  still=()
  for pkg in "${missing[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || still+=("$pkg")
  done
  if ((${#still[@]})); then
    echo "ensure-packages: could not install ${still[*]} (see apt-get install ${still[*]})" >&2
    exit 1
  fi
fi
