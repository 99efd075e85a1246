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

# Without a display the window cannot open: say so before spending time on
# the build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display is available, so the window cannot be shown here."
  echo "Run it under a virtual display instead:"
  echo "    xvfb-run -a -s '-screen 0 1600x1000x24' ./run.sh"
  exit 1
fi

BUILD_DIR="${HC_BUILD_DIR:-build}"
# The compiler cache lives outside the clone, so a fresh clone on the same
# machine (and CI runs after the first) reuse it.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/healthclient-ccache}"
# Configured once, and again only when the arguments change (the build itself
# configures again when a CMakeLists.txt changed).
CONFIGURE_ARGS="-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHC_BUILD_TESTS=OFF -DHC_BUILD_BENCH=OFF ${HC_CMAKE_ARGS:-}"
CONFIGURED_STAMP="$BUILD_DIR/.run-sh-configure-args"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ ! -f "$BUILD_DIR/build.ninja" ] ||
  [ "$(cat "$CONFIGURED_STAMP" 2>/dev/null)" != "$CONFIGURE_ARGS" ]; then
  # shellcheck disable=SC2086 # the arguments are words on purpose
  cmake -S . -B "$BUILD_DIR" $CONFIGURE_ARGS
  printf '%s' "$CONFIGURE_ARGS" > "$CONFIGURED_STAMP"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target healthclient devserver

APP="$BUILD_DIR/bin/healthclient"
DEVSERVER="$BUILD_DIR/bin/devserver"

# Without a configured server address (settings file or HC_SERVER_BASE_URL),
# the application talks to the development server on 127.0.0.1, which stops
# when the application exits.
if [ -z "$("$APP" --print-server-address)" ]; then
  if [ -z "${HC_REQUEST_SIGNING_KEY:-}" ]; then
    HC_REQUEST_SIGNING_KEY="$(od -An -tx1 -N21 /dev/urandom | tr -d ' \n')"
    export HC_REQUEST_SIGNING_KEY
  fi
  DEVSERVER_LOG="$(mktemp)"
  "$DEVSERVER" --port "${HC_DEVSERVER_PORT:-0}" > >(tee "$DEVSERVER_LOG") 2>&1 &
  DEVSERVER_PID=$!
  stop_devserver() {
    kill "$DEVSERVER_PID" 2>/dev/null || true
    wait "$DEVSERVER_PID" 2>/dev/null || true
    rm -f "$DEVSERVER_LOG"
  }
  trap stop_devserver EXIT
  ADDRESS=""
  PASSWORD_LINE=""
  for _ in $(seq 1 100); do
    ADDRESS="$(grep -m1 -o 'http://127\.0\.0\.1:[0-9]*' "$DEVSERVER_LOG" || true)"
    PASSWORD_LINE="$(grep -m1 '^Demo password: ' "$DEVSERVER_LOG" || true)"
    [ -n "$ADDRESS" ] && [ -n "$PASSWORD_LINE" ] && break
    if ! kill -0 "$DEVSERVER_PID" 2>/dev/null; then
      echo "The development server did not start."
      exit 1
    fi
    sleep 0.1
  done
  if [ -z "$ADDRESS" ]; then
    echo "The development server did not say where it listens."
    exit 1
  fi
  export HC_SERVER_BASE_URL="$ADDRESS"
  echo "No server address is configured, so the application uses the development server"
  echo "at $ADDRESS (demo data; it stops when the application exits)."
  echo "To use another server, set HC_SERVER_BASE_URL or \"server_base_url\" in the settings file."
  echo
  echo "Sign in as a demo user: the role in lower case (doctor, receptionist, nurse ...)."
  echo "$PASSWORD_LINE"
  echo
  "$APP" "$@"
  exit $?
fi

exec "$APP" "$@"
