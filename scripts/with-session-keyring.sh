#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked GNOME keyring
# (the freedesktop Secret Service), for Linux machines without a desktop
# session: servers, containers, xvfb-run over ssh.
#
#   scripts/with-session-keyring.sh <command> [args...]
#
# The keyring lives in $HC_KEYRING_DIR (default: ~/.local/share/healthclient-
# keyring) and persists between runs, so the keys stored in it stay readable.
# It is unlocked with a random password generated on first use and kept beside
# it (mode 600): on such a machine the secrets are as safe as this account's
# home folder. The keyring daemon ends with the session, when the command ends.
set -euo pipefail

if [ -z "${HC_KEYRING_SESSION:-}" ]; then
  export HC_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

keyring_dir="${HC_KEYRING_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/healthclient-keyring}"
mkdir -p "$keyring_dir"
chmod 700 "$keyring_dir"
password_file="$keyring_dir/unlock-password"
if [ ! -s "$password_file" ]; then
  (umask 077 && head -c 32 /dev/urandom | base64 > "$password_file")
fi

# A daemon of its own: no control socket of a desktop keyring is reused, and
# its keyrings are kept under $keyring_dir/keyrings.
env -u XDG_RUNTIME_DIR -u GNOME_KEYRING_CONTROL XDG_DATA_HOME="$keyring_dir" \
  gnome-keyring-daemon --unlock --components=secrets < "$password_file" > /dev/null

unset HC_KEYRING_SESSION
exec "$@"
