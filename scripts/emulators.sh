#!/usr/bin/env bash
# Installs the Firebase Authentication emulator (npm package firebase-tools) into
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
installed=""
if [ -f "$DIR/node_modules/firebase-tools/package.json" ]; then
  installed=$(node -p "require('./$DIR/node_modules/firebase-tools/package.json').version" 2>/dev/null || true)
fi
if [ "$installed" != "$FIREBASE_TOOLS_VERSION" ]; then
  mkdir -p "$DIR"
  [ -f "$DIR/package.json" ] || echo '{"name":"zuvek-emulators","private":true}' > "$DIR/package.json"
  echo "Installing firebase-tools@$FIREBASE_TOOLS_VERSION into $DIR/ ..."
  npm install --prefix "$DIR" --no-audit --no-fund --loglevel=error "firebase-tools@$FIREBASE_TOOLS_VERSION" >/dev/null
fi
