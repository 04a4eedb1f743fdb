#!/usr/bin/env bash
# Start to a live dashboard of 100 devices, from the local cache and from the network, side
# by side (bench/bench_cloud_cache.cpp says what each figure is). Starts a Firestore emulator
# and an Authentication emulator (firebase-tools from scripts/emulators.sh) on free ports.
#   bench/bench_cloud_cache.sh [ROUNDS]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-5}
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/bench_cloud_cache"
[ -x "$BENCH" ] || { echo "build $BENCH first (cmake --build $BUILD_DIR --target bench_cloud_cache)" >&2; exit 1; }
LAUNCHER=/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator
[ -x "$LAUNCHER" ] || { echo "the Cloud Firestore emulator is missing ($LAUNCHER)" >&2; exit 1; }
FIREBASE=.emulators/node_modules/.bin/firebase
[ -x "$FIREBASE" ] || { echo "the Authentication emulator is missing: run scripts/emulators.sh" >&2; exit 1; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
PORT=$(free_port)
AUTH_PORT=$(free_port)
WORK=$(mktemp -d)
cat >"$WORK/firebase.json" <<JSON
{"emulators": {"auth": {"host": "127.0.0.1", "port": $AUTH_PORT},
               "hub": {"host": "127.0.0.1", "port": $(free_port)},
               "logging": {"host": "127.0.0.1", "port": $(free_port)},
               "ui": {"enabled": false}}}
JSON
JAVA="exec java" setsid "$LAUNCHER" start --host=127.0.0.1 --port="$PORT" >"$WORK/firestore.log" 2>&1 &
EMU=$!
(cd "$WORK" && exec setsid "$OLDPWD/$FIREBASE" emulators:start --only auth --project demo-zuvek --config "$WORK/firebase.json") \
  >"$WORK/auth.log" 2>&1 &
AUTH=$!
trap 'kill -CONT -- -$EMU 2>/dev/null || true; kill -- -$EMU 2>/dev/null || true; kill -- -$AUTH 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 1 600); do
  curl -sf "http://127.0.0.1:$PORT/" >/dev/null 2>&1 && curl -sf "http://127.0.0.1:$AUTH_PORT/" >/dev/null 2>&1 && break
  sleep 0.1
done
echo "Firestore emulator on 127.0.0.1:$PORT, Authentication emulator on 127.0.0.1:$AUTH_PORT; $ROUNDS rounds"
"$BENCH" "127.0.0.1:$PORT" "127.0.0.1:$AUTH_PORT" "$ROUNDS" "$EMU"
