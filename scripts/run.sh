#!/usr/bin/env bash
# Builds, seeds demo data on first use, starts the relay controller simulator for the
# registered devices, and runs the app on the embedded backend. The simulators stop when
# the app closes. Extra arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh zuvek zuvekctl
BIN="$PWD/${BUILD_DIR:-build}/install/bin"
export ZUVEK_DATA_DIR=${ZUVEK_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/Zuvek/zuvek}
mkdir -p "$ZUVEK_DATA_DIR"

"$BIN/zuvekctl" demo

SIM_LOG="$ZUVEK_DATA_DIR/simulator.log"
"$BIN/zuvekctl" device simulate --all >>"$SIM_LOG" 2>&1 &
SIM_PID=$!
stop_simulators() {
    kill -TERM "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
}
trap stop_simulators EXIT
echo "Simulators running (log: $SIM_LOG)"

# Without a display, run on a virtual one so the window still comes up.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting the app under Xvfb"
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN/zuvek" "$@"
else
    "$BIN/zuvek" "$@"
fi
