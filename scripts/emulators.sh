#!/usr/bin/env bash
# Installs the Firebase Authentication emulator (npm package firebase-tools) for
# .emulators/ of the project (ignored by git; the global npm prefix is left alone) and
# checks that the Cloud Firestore emulator of the machine image is there.
# Prints nothing but problems; safe to run again (an installed version is kept).
set -euo pipefail
cd "$(dirname "$0")/.."

FIREBASE_TOOLS_VERSION=15.37.0
DIR=.emulators

# The Firestore emulator: the Debian package google-cloud-cli-firestore-emulator.
FIRESTORE_EMULATOR=${FIRESTORE_EMULATOR:-/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator}
if [ ! -x "$FIRESTORE_EMULATOR" ]; then
  echo "error: the Cloud Firestore emulator is missing ($FIRESTORE_EMULATOR)." >&2
  echo "       Install the Debian package google-cloud-cli-firestore-emulator (scripts/deps.sh does)." >&2
  exit 1
fi
if ! command -v java >/dev/null; then
  echo "error: the Cloud Firestore emulator needs Java (openjdk-17-jre-headless)." >&2
  exit 1
fi

if ! command -v npm >/dev/null; then
  echo "error: npm is missing; the Authentication emulator (firebase-tools) is installed with it." >&2
  exit 1
fi
# firebase-tools is installed once per machine into a folder per version outside the clone
# (like the compiler cache), because its install builds a native module and takes minutes;
# every clone links .emulators/node_modules to it. ZUVEK_TOOLS_CACHE moves that folder.
CACHE=${ZUVEK_TOOLS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zuvek}
SHARED="$CACHE/firebase-tools-$FIREBASE_TOOLS_VERSION"
version_in() { # the firebase-tools version installed under node_modules folder $1, or nothing
  node -p "require('$1/firebase-tools/package.json').version" 2>/dev/null || true
}
[ "$(version_in "$PWD/$DIR/node_modules")" = "$FIREBASE_TOOLS_VERSION" ] && exit 0

mkdir -p "$CACHE"
# One install at a time on this machine; a second caller waits and then finds it done.
exec 9>"$CACHE/.firebase-tools.lock"
flock 9
if [ "$(version_in "$SHARED/node_modules")" != "$FIREBASE_TOOLS_VERSION" ]; then
  echo "Installing firebase-tools@$FIREBASE_TOOLS_VERSION into $SHARED/ ..."
  rm -rf "$SHARED.partial" "$SHARED"
  mkdir -p "$SHARED.partial"
  echo '{"name":"zuvek-emulators","private":true}' > "$SHARED.partial/package.json"
  npm install --prefix "$SHARED.partial" --no-audit --no-fund --loglevel=error "firebase-tools@$FIREBASE_TOOLS_VERSION" >/dev/null
  # Only a finished install gets the final name.
  mv "$SHARED.partial" "$SHARED"
fi
flock -u 9

mkdir -p "$DIR"
[ -f "$DIR/package.json" ] || echo '{"name":"zuvek-emulators","private":true}' > "$DIR/package.json"
rm -rf "$DIR/node_modules"
ln -s "$SHARED/node_modules" "$DIR/node_modules"
