#!/usr/bin/env bash
# The bulk import of 10,000 devices from a CSV on the emulators, through the admin panel's
# controller, with the deployment's rules (bench/bench_cloud_import.cpp says what is timed).
#   bench/bench_cloud_import.sh [ROWS] [ROUNDS]   (BUILD_DIR defaults to build; NO_RULES=1 runs
#   without the rules, which the emulator then does not evaluate: their share of the time)
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=${1:-10000}
ROUNDS=${2:-3}
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/bench_cloud_import"
[ -x "$BENCH" ] || { echo "build $BENCH first (cmake --build $BUILD_DIR --target bench_cloud_import)" >&2; exit 1; }
source bench/emulators.sh
start_emulators auth
[ "${NO_RULES:-}" = 1 ] || load_rules demo-zuvek
echo "Firestore emulator on $FIRESTORE_HOST, Authentication emulator on $AUTH_HOST"
"$BENCH" "$FIRESTORE_HOST" "$AUTH_HOST" "$ROWS" "$ROUNDS"
