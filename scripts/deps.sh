#!/usr/bin/env bash
# Installs the Debian packages the build needs (as root), or names them.
# Usage: scripts/deps.sh build|test
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libncurses-dev libssl3 libpng-dev)
if [ "${1:-build}" = test ]; then
  pkgs+=(libgtest-dev googletest libvterm-dev)
  # The fuzz targets: clang with libFuzzer.
  pkgs+=(clang libclang-rt-dev)
  # The spooler test: a private cupsd, lp, and pdftotext to read its PDF.
  pkgs+=(cups cups-client poppler-utils)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installiere: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${missing[@]}" >&2
else
  echo "Es fehlen Pakete. Bitte installieren mit:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
