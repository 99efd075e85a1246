#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

# Linux without a desktop session has no session bus, hence no Secret Service
# for the application's keys and tokens: run the rest of this script inside a
# private session bus with an unlocked keyring of its own.
if [ "$(uname -s)" = Linux ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec ./scripts/with-session-keyring.sh ./run.sh "$@"
fi

BUILD_DIR="${HC_BUILD_DIR:-build}"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHC_BUILD_TESTS=OFF -DHC_BUILD_BENCH=OFF ${HC_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j "$(nproc)" --target healthclient

APP="$BUILD_DIR/bin/healthclient"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display is available, so the window cannot be shown here."
  echo "Run it under a virtual display instead:"
  echo "    xvfb-run -a -s '-screen 0 1600x1000x24' ./run.sh"
  exit 1
fi

exec "$APP" "$@"
