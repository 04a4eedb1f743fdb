#!/usr/bin/env bash
# Side by side on one Firestore emulator: write in client A -> snapshot in client B, our
# C++ client against the official JS SDK (npm firebase@12.19.0 in Node, installed for this
# benchmark only into .emulators/bench-js, which git ignores). Goal: ours at most 0.8x theirs at p50.
#   bench/bench_cloud.sh [ROUNDS]      (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-200}
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/bench_cloud"
[ -x "$BENCH" ] || { echo "build $BENCH first (cmake --build $BUILD_DIR --target bench_cloud)" >&2; exit 1; }
LAUNCHER=/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator
[ -x "$LAUNCHER" ] || { echo "the Cloud Firestore emulator is missing ($LAUNCHER)" >&2; exit 1; }

JS=.emulators/bench-js
if [ ! -f "$JS/node_modules/firebase/package.json" ] || [ "$(node -p "require('./$JS/node_modules/firebase/package.json').version")" != "12.19.0" ]; then
  mkdir -p "$JS"
  [ -f "$JS/package.json" ] || echo '{"name":"zuvek-bench-js","private":true,"type":"module"}' > "$JS/package.json"
  npm install --prefix "$JS" --no-audit --no-fund --loglevel=error firebase@12.19.0 >/dev/null
fi
cp bench/bench_cloud.mjs "$JS/bench_cloud.mjs"

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
LOG=$(mktemp)
JAVA="exec java" setsid "$LAUNCHER" start --host=127.0.0.1 --port="$PORT" >"$LOG" 2>&1 &
EMU=$!
trap 'kill -- -$EMU 2>/dev/null || kill $EMU 2>/dev/null || true; rm -f "$LOG"' EXIT
for _ in $(seq 1 300); do
  curl -sf "http://127.0.0.1:$PORT/" >/dev/null 2>&1 && break
  sleep 0.1
done
echo "Firestore emulator on 127.0.0.1:$PORT; $ROUNDS rounds each (after 20 warm-up rounds)"
"$BENCH" "127.0.0.1:$PORT" "$ROUNDS"
node "$JS/bench_cloud.mjs" "127.0.0.1:$PORT" "$ROUNDS"
