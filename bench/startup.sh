#!/usr/bin/env bash
# Start-up benchmark: process start to the first presented frame of the sign-in screen,
# and the peak resident memory, over several runs on an empty embedded backend.
# Usage: bench/startup.sh [path/to/zuvek] [runs]
set -euo pipefail
ZUVEK=${1:-build/src/app/zuvek}
RUNS=${2:-10}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
times=()
mems=()
for i in $(seq "$RUNS"); do
    start=$(date +%s%N)
    line=$("$ZUVEK" --data-dir "$data" --startup-probe 2>/dev/null | grep first-frame)
    end=${line#first-frame-realtime-ns=}
    end=${end%% *}
    times+=($(( (end - start) / 1000 )))
    mems+=(${line##*peak-rss-kb=})
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | sed -n "$(( (RUNS + 1) / 2 ))p")
best=$(echo "$sorted" | head -1)
worst=$(echo "$sorted" | tail -1)
peak=$(printf '%s\n' "${mems[@]}" | sort -n | tail -1)
printf 'startup to first sign-in frame: median %d.%03d s, best %d.%03d s, worst %d.%03d s (%d runs)\n' \
    $((median / 1000000)) $(((median / 1000) % 1000)) $((best / 1000000)) $(((best / 1000) % 1000)) \
    $((worst / 1000000)) $(((worst / 1000) % 1000)) "$RUNS"
printf 'peak resident memory: %d MB\n' $((peak / 1024))
