#!/usr/bin/env bash
# Start to a live dashboard of 100 devices, from the local cache and from the network, side
# by side, and the same start for a user with no devices (bench/bench_cloud_cache.cpp says
# what each figure is). Starts a Firestore emulator with the deployment's rules and an
# Authentication emulator (firebase-tools from scripts/emulators.sh) on free ports.
#   bench/bench_cloud_cache.sh [ROUNDS]   (BUILD_DIR defaults to build; NO_RULES=1 runs without the rules)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-5}
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/bench_cloud_cache"
[ -x "$BENCH" ] || { echo "build $BENCH first (cmake --build $BUILD_DIR --target bench_cloud_cache)" >&2; exit 1; }
source bench/emulators.sh
start_emulators auth
[ "${NO_RULES:-}" = 1 ] || load_rules demo-zuvek
echo "Firestore emulator on $FIRESTORE_HOST, Authentication emulator on $AUTH_HOST; $ROUNDS rounds"
"$BENCH" "$FIRESTORE_HOST" "$AUTH_HOST" "$ROUNDS" "$EMULATOR_PGID"
