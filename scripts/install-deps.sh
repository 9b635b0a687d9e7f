#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # image codecs and metadata
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libraw-dev libexiv2-dev
  libgraphicsmagick1-dev libfreetype-dev libfontconfig-dev
  # user interface
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev fonts-liberation
  xvfb xauth xdotool
  # interoperability checks of the picture formats
  imagemagick
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
fi
