#!/usr/bin/env bash
# Idle cost: every screen of the screenshot tour in the real window (software rendering under
# Xvfb, the worst case), each left alone for SECONDS; prints the app's share of one core over
# that time per screen (its utime+stime from /proc), then the highest.
# Usage: bench/idle_cpu.sh [path/to/zuvek] [seconds] [screen regex]
set -euo pipefail
ZUVEK=${1:-build/src/app/zuvek}
SECONDS_IDLE=${2:-10}
ONLY=${3:-}
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (Debian package: xvfb)" >&2; exit 2; }
args=(--screenshot-tour "" --tour-idle "$SECONDS_IDLE")
[ -n "$ONLY" ] && args+=(--tour-only "$ONLY")
out=$(QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$ZUVEK" "${args[@]}" 2>/dev/null | grep '^idle-cpu ' || true)
[ -n "$out" ] || { echo "no screen was measured" >&2; exit 1; }
echo "idle CPU share of one core over ${SECONDS_IDLE} s per screen (software rendering, Xvfb):"
echo "$out" | awk '{ printf "  %-45s %5.1f %%\n", $2, $3 }'
echo "$out" | sort -k3 -g | tail -1 | awk '{ printf "highest: %s %.1f %%\n", $2, $3 }'
