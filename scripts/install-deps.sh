#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  zlib1g-dev libsdl2-dev libsdl2-image-dev libgif-dev
  libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libimgui-dev
  nlohmann-json3-dev libsqlite3-dev
  libopenal-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont
  googletest libgtest-dev libbenchmark-dev
  lua5.4 xvfb x11-apps xdotool
  libfreetype-dev libfontconfig-dev fonts-liberation2
  libenet-dev
  libffi-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
