#!/usr/bin/env bash
# Side by side on one Firestore emulator: write in client A -> snapshot in client B, our
# C++ client against the official JS SDK (npm firebase@12.19.0 in Node, installed for this
# benchmark only into .emulators/bench-js, which git ignores). Goal: ours at most 0.8x theirs at p50.
#   bench/bench_cloud.sh [ROUNDS]   (BUILD_DIR defaults to build, BLOCKS to 3)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-200}
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/bench_cloud"
[ -x "$BENCH" ] || { echo "build $BENCH first (cmake --build $BUILD_DIR --target bench_cloud)" >&2; exit 1; }

JS=.emulators/bench-js
if [ ! -f "$JS/node_modules/firebase/package.json" ] || [ "$(node -p "require('./$JS/node_modules/firebase/package.json').version")" != "12.19.0" ]; then
  mkdir -p "$JS"
  [ -f "$JS/package.json" ] || echo '{"name":"zuvek-bench-js","private":true,"type":"module"}' > "$JS/package.json"
  npm install --prefix "$JS" --no-audit --no-fund --loglevel=error firebase@12.19.0 >/dev/null
fi
cp bench/bench_cloud.mjs "$JS/bench_cloud.mjs"

source bench/emulators.sh
start_emulators
PORT=${FIRESTORE_HOST##*:}
# The emulator is a JVM: whichever client runs first pays for its just-in-time warm-up
# (measured: the same client is twice as fast on its third block as on its first). So both
# clients first warm it up untimed, then run alternating blocks; each block prints its p50
# and the ratio is taken between the medians of the blocks' p50s.
BLOCKS=${BLOCKS:-3}
echo "Firestore emulator on 127.0.0.1:$PORT; warming it up with both clients"
"$BENCH" "127.0.0.1:$PORT" 1000 >/dev/null
node "$JS/bench_cloud.mjs" "127.0.0.1:$PORT" 1000 >/dev/null
echo "$BLOCKS alternating blocks of $ROUNDS rounds each (after 20 warm-up rounds per block)"
OUT=$EMULATOR_WORK/blocks.txt
for _ in $(seq 1 "$BLOCKS"); do
  "$BENCH" "127.0.0.1:$PORT" "$ROUNDS" | tee -a "$OUT"
  node "$JS/bench_cloud.mjs" "127.0.0.1:$PORT" "$ROUNDS" | tee -a "$OUT"
done
python3 - "$OUT" <<'PY'
import re, statistics, sys
ours, theirs = [], []
for line in open(sys.argv[1]):
    m = re.search(r"p50 ([0-9.]+) ms", line)
    if m:
        (ours if line.startswith("zuvek") else theirs).append(float(m.group(1)))
a, b = statistics.median(ours), statistics.median(theirs)
print(f"median of block p50s: zuvek {a:.2f} ms, JS SDK {b:.2f} ms; ratio {a / b:.2f} (goal at most 0.80)")
PY
