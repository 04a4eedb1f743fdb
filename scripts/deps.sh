#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need, and any further
# packages named as arguments (the fuzzing script adds its compiler this way).
# Safe to run again: apt only installs what is missing.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qml6-module-qttest
  qcoro-qt6-dev qtkeychain-qt6-dev
  libsqlite3-dev sqlite3 libsodium-dev libzxing-dev
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  libgtest-dev libgmock-dev libbenchmark-dev dbus gnome-keyring poppler-utils
  xvfb xauth
  dpkg-dev file appstream desktop-file-utils ccache
  "$@"
)
# What the programs load at run time (QML modules, plugins, translations, fonts): the same
# list the Debian package depends on.
while read -r p; do
  [[ -z "$p" || "$p" == \#* ]] || PKGS+=("$p")
done < "$(dirname "$0")/../packaging/runtime-packages.txt"

# The Cloud Firestore emulator for the cloud suites: machine images carry it from Google's
# package repository; install it where that repository is configured and it is missing.
if apt-cache show google-cloud-cli-firestore-emulator >/dev/null 2>&1; then
  PKGS+=(google-cloud-cli-firestore-emulator openjdk-17-jre-headless)
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
