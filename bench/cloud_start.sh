#!/usr/bin/env bash
# The app on the cloud backend, to the first frame of the live dashboard (its device list
# known and every listed device's state drawn), for a user with 100 linked devices (every
# third online):
# - a start with a saved session, side by side with the same start of a user without
#   devices; both from the local cache an earlier start left, as every start after the
#   first on a computer. Runs alternate between the two users; medians, and the ratio.
#   Offscreen.
# - the sign-in: in a real window (Xvfb), the address and the password typed into the
#   sign-in screen and Return pressed (xdotool, installed by scripts/deps.sh when missing);
#   from the press, as the window took it, to that frame. Each on a new data folder: no
#   saved session, no cache, as a sign-in on a new computer.
# Starts a Firestore emulator with the deployment's rules and an Authentication emulator
# (bench/emulators.sh).
#   bench/cloud_start.sh [RUNS] [DEVICES]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-11}
COUNT=${2:-100}
BUILD_DIR=${BUILD_DIR:-build}
ZUVEK=$BUILD_DIR/src/app/zuvek
SESSION=$BUILD_DIR/bench/bench_app_session
for b in "$ZUVEK" "$SESSION"; do
    [ -x "$b" ] || { echo "build $b first" >&2; exit 1; }
done
source bench/emulators.sh
start_emulators auth
load_rules demo-zuvek
export FIRESTORE_EMULATOR_HOST=$FIRESTORE_HOST FIREBASE_AUTH_EMULATOR_HOST=$AUTH_HOST QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'stop_emulators; rm -rf "$work"' EXIT
echo '{"apiKey":"bench-api-key","projectId":"demo-zuvek"}' >"$work/config.json"
echo 'secret-123' >"$work/password"
# The two users, each signed in to the app with a data folder of its own.
full=$work/full empty=$work/empty
mkdir -p "$full" "$empty"
"$SESSION" "$FIRESTORE_HOST" "$AUTH_HOST" "$work/config.json" "$full" "$work/password" "$COUNT" >"$full.email"
"$SESSION" "$FIRESTORE_HOST" "$AUTH_HOST" "$work/config.json" "$empty" "$work/password" 0 >"$empty.email"

med() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
ms() { printf '%d.%01d' $(($1 / 1000)) $((($1 % 1000) / 100)); } # microseconds as ms
# One start of the app on the data folder $1: microseconds to the live dashboard's frame.
start() {
    local s out e
    s=$(date +%s%N)
    out=$(timeout 120 "$ZUVEK" --backend firebase --config "$work/config.json" --data-dir "$1" --startup-probe \
          2>/dev/null | tr '\n' ' ')
    [[ $out == *screen=dashboard* ]] || { echo "no live dashboard on $1: $out" >&2; exit 1; }
    e=${out#*first-frame-realtime-ns=}; e=${e%% *}
    echo $(( (e - s) / 1000 ))
}
# The first start of each fills its cache (and warms the emulators up).
start "$full" >/dev/null
start "$empty" >/dev/null
f=() z=()
for i in $(seq "$RUNS"); do
    f+=($(start "$full"))
    z+=($(start "$empty"))
done
mf=$(med "${f[@]}") mz=$(med "${z[@]}")
echo "saved session -> live dashboard, $COUNT devices   median $(ms "$mf") ms   (min $(ms "$(printf '%s\n' "${f[@]}" | sort -n | head -1)"), $RUNS runs)"
echo "saved session -> live dashboard, no devices    median $(ms "$mz") ms   (min $(ms "$(printf '%s\n' "${z[@]}" | sort -n | head -1)"), $RUNS runs)"
python3 -c "print('ratio %.2f (goal at most 1.50)' % ($mf / $mz))"

# From the sign-in press, in a real window.
command -v xdotool >/dev/null || scripts/deps.sh xdotool
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb; stop_emulators; rm -rf "$work"' EXIT
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
email=$(cat "$full.email")
signin() {
    local dir out s e p wid app
    dir=$(mktemp -d -p "$work")
    QT_QPA_PLATFORM=xcb timeout 120 "$ZUVEK" --backend firebase --config "$work/config.json" --data-dir "$dir" \
        --startup-probe --startup-probe-screen dashboard >"$dir.out" 2>/dev/null &
    app=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --class zuvek | head -1)
    [ -n "$wid" ] || { echo "no app window" >&2; exit 1; }
    sleep 1 # the sign-in screen is drawn, its address field has the keyboard
    xdotool windowfocus --sync "$wid" type --delay 0 "$email"
    xdotool key Tab type --delay 0 "$(cat "$work/password")"
    s=$(date +%s%N)
    xdotool key Return
    wait $app
    out=$(tr '\n' ' ' <"$dir.out")
    [[ $out == *screen=dashboard* ]] || { echo "no live dashboard after the sign-in: $out" >&2; exit 1; }
    e=${out#*first-frame-realtime-ns=}; e=${e%% *}
    # The press as the window took it (the app's own clock), not as xdotool was started.
    p=${out#*last-press-realtime-ns=}; p=${p%% *}
    [ "$p" -gt "$s" ] && s=$p
    echo $(( (e - s) / 1000 ))
}
signin >/dev/null # the emulators' first sign-in of this user on a new computer
p=()
for i in $(seq "$RUNS"); do
    p+=($(signin))
done
mp=$(med "${p[@]}")
echo "sign-in press -> live dashboard, $COUNT devices, real window   median $(ms "$mp") ms   (min $(ms "$(printf '%s\n' "${p[@]}" | sort -n | head -1)"), max $(ms "$(printf '%s\n' "${p[@]}" | sort -n | tail -1)"), $RUNS runs; goal at most 300 ms)"
