#!/usr/bin/env bash
# Installs the Debian packages the build needs (as root), or names them.
# Usage: scripts/deps.sh build|test
#
# Only names that Debian 12, Debian 13 and Ubuntu 24.04 share: the run-time
# libraries (libssl3 or libssl3t64, libpng16-16 or libpng16-16t64) come in
# through their -dev packages, under each release's own name.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libncurses-dev libssl-dev libpng-dev)
pkgs+=(zlib1g-dev console-data)  # the console font that draws the text of preview pictures
# Spelling (nuspell with the German dictionaries) and hyphenation (libhyphen
# with the German patterns).
pkgs+=(libnuspell-dev hunspell-de-de hunspell-de-at hunspell-de-ch libhyphen-dev hyphen-de)
if [ "${1:-build}" = test ]; then
  pkgs+=(libgtest-dev googletest libvterm-dev)
  # The fuzz targets: clang with libFuzzer.
  pkgs+=(clang libclang-rt-dev)
  # The spooler test: a private cupsd, lp, and pdftotext to read its PDF.
  pkgs+=(cups cups-client poppler-utils)
  # The package test: dpkg-shlibdeps and file, with which cpack computes
  # the dependencies.
  pkgs+=(dpkg-dev file)
fi
# A name counts as there when a package of that name is installed, or one
# that provides it (libssl3t64 provides libssl3 on Debian 13).
there="$(dpkg-query -W -f='${Status}\t${Package}, ${Provides}\n' 2>/dev/null |
  sed -n 's/^install ok installed\t//p' | tr ',' '\n' | sed 's/^ *//; s/ .*//; s/:.*//' | sort -u)"
missing=()
for p in "${pkgs[@]}"; do
  grep -qxF "$p" <<<"$there" || missing+=("$p")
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
