#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing:
# the mingw-w64 cross compilers, zlib for mingw, Wine, Xvfb, fonts and the
# Japanese locale. Quiet and idempotent; instant when everything is present.
set -euo pipefail

packages=(
  cmake make g++ googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  wine wine64 fonts-wine xvfb xauth x11-utils fonts-ipafont-gothic
  imagemagick locales zlib1g-dev
  xdotool  # the end-to-end journeys drive the program with it
  libmypaint-dev  # the dab benchmark's reference renderer only
  libimagequant-dev  # the colour reduction benchmark's peer only
  libstb-dev  # the BMP codec benchmark's peer only
  libopencv-imgproc-dev  # the adjustment and filter benchmarks' peer only
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine's ANSI code page follows the locale: without ja_JP it is 1252, not 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "creating the ja_JP.UTF-8 locale"
  $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
