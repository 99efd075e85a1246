#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests, the benchmarks
# and the application need. Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache clang clang-format libclang-rt-14-dev pkg-config
  # Qt 6 and friends
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-httpserver-dev qt6-websockets-dev qt6-charts-dev qt6-svg-dev qt6-networkauth-dev
  qt6-multimedia-dev qt6-translations-l10n libqt6opengl6-dev libgl-dev libxkbcommon-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libpoppler-qt6-dev
  # libraries
  libssl-dev zlib1g-dev libzxing-dev nlohmann-json3-dev
  # video calls: GStreamer's WebRTC element with ICE (libnice), VP8 and Opus
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  # tests and benchmarks (peers of the box store benchmark included)
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libleveldb-dev liblmdb-dev
  # fonts
  fonts-material-design-icons-iconfont fonts-noto-core fonts-noto-color-emoji
  # running the application without a desktop session
  xvfb xauth dbus dbus-user-session gnome-keyring libsecret-tools
  # the window-manager check on X11
  libxcb1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
