#!/bin/sh
# Runs a command in a private D-Bus session with an unlocked Secret Service keyring (in a
# temporary home), so that the system-keychain path of the saved session is exercised.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- sh -c '
  printf "keyring-for-tests" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  ZUVEK_EXPECT_KEYCHAIN=1 exec "$@"' sh "$@"
