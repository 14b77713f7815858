#!/usr/bin/env bash
# Installs every Debian package the program and its tests need. Usage: deps.sh [run|test]
set -euo pipefail
want=${1:-run}
run_pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  libespeak-ng-dev espeak-ng-data libpulse-dev libsndfile1-dev libsodium-dev
  liblinphone-dev libmediastreamer-dev
  xdg-utils xdg-user-dirs dbus-x11 iproute2
  libssl3 ca-certificates
)
test_pkgs=(
  libgtest-dev libgmock-dev
  xvfb xauth x11-apps x11-utils imagemagick xdotool dbus pulseaudio pulseaudio-utils sox libsox-fmt-all
  baresip-core kamailio python3 stress
  clang llvm libclang-rt-14-dev
  desktop-file-utils
)
pkgs=("${run_pkgs[@]}")
[ "$want" = test ] && pkgs+=("${test_pkgs[@]}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
