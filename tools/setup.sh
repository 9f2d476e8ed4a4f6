#!/usr/bin/env bash
# Installs the Debian packages the game and its tests build and run with.
# Idempotent: it asks apt only for what is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config lld
  libsdl2-dev libx11-dev libgl1-mesa-dev libgl1-mesa-dri
  libopenal-dev libopenal1
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libstb-dev
  libavformat-dev libavcodec-dev libswresample-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool locales python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
