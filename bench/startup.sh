#!/usr/bin/env bash
# Start-up benchmark: process start to the first presented frame of the sign-in screen, and
# the peak resident memory (the app's at that frame, and its whole run's: after the frame it
# opens the document store before the probe exits), on an empty embedded backend, side by
# side with the smallest Qt Quick Controls (Material) window (BARE_QUICK_DIR, default ../shared/bare-quick next to
# the clone, built into /tmp once). Runs alternate between the two; medians. Offscreen and in
# a real window under Xvfb (when xvfb-run is there). Also prints the app's start-up trace:
# the median time from the process start to the end of each step, and the median peak
# resident memory at each step's end.
# Usage: bench/startup.sh [path/to/zuvek] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
ZUVEK=${1:-build/src/app/zuvek}
RUNS=${2:-11}
BARE_DIR=${BARE_QUICK_DIR:-$here/../shared/bare-quick}
BARE_BUILD=${BARE_BUILD:-/tmp/bare-quick-build}
BARE=$BARE_BUILD/bare_quick
if [ ! -x "$BARE" ]; then
    cmake -S "$BARE_DIR" -B "$BARE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BARE_BUILD" >/dev/null
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 2; }

med() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
ms() { printf '%d.%01d' $(($1 / 1000)) $((($1 % 1000) / 100)); } # microseconds as ms

# One side-by-side series on the current display ($1 names it).
series() {
    local label=$1 data zt=() bt=() zm=() zf=() bm=() zc=() bc=() steps=() s out e m
    data=$(mktemp -d)
    declare -A trace=() rss=()
    for i in $(seq "$RUNS"); do
        s=$(date +%s%N)
        out=$( { /usr/bin/time -f 'cpu-s=%U+%S maxrss-kb=%M' "$ZUVEK" --data-dir "$data" --startup-probe; } 2>&1 | tr '\n' ' ')
        e=${out#*first-frame-realtime-ns=}; e=${e%% *}
        zt+=($(( (e - s) / 1000 ))); m=${out##*maxrss-kb=}; zm+=(${m%% *})
        # The app's own peak at its first frame: the process goes on to open the document
        # store after that frame (until the probe's exit is handled), which its maximum holds.
        m=${out#*peak-rss-kb=}; zf+=(${m%% *})
        m=${out##*cpu-s=}; zc+=($(python3 -c "print(round(1000*(${m%% *})))"))
        # "startup-trace main=NS application=NS ...": each step's end after the start, in us.
        local t=""
        [[ $out == *startup-trace* ]] && { t=${out#*startup-trace }; t=${t%%first-frame*}; }
        for kv in $t; do
            trace[${kv%%=*}]+=" $(( (${kv#*=} - s) / 1000 ))"
            [ "$i" = 1 ] && steps+=("${kv%%=*}")
        done
        # "startup-peak-rss-kb main=KB ...": the peak resident memory at each step's end.
        t=""
        [[ $out == *startup-peak-rss-kb* ]] && { t=${out#*startup-peak-rss-kb }; t=${t%%cpu-s=*}; }
        for kv in $t; do
            rss[${kv%%=*}]+=" ${kv#*=}"
        done
        s=$(date +%s%N)
        out=$( { /usr/bin/time -f 'cpu-s=%U+%S maxrss-kb=%M' "$BARE"; } 2>&1 | tr '\n' ' ')
        e=${out#*first-frame-realtime-ns=}; e=${e%% *}
        bt+=($(( (e - s) / 1000 ))); m=${out##*maxrss-kb=}; bm+=(${m%% *})
        m=${out##*cpu-s=}; bc+=($(python3 -c "print(round(1000*(${m%% *})))"))
    done
    rm -rf "$data"
    local a b ra rb
    a=$(med "${zt[@]}"); b=$(med "${bt[@]}"); ra=$(med "${zm[@]}"); rb=$(med "${bm[@]}")
    echo "$label ($RUNS runs each, alternating, medians):"
    echo "  first sign-in frame: app $(ms "$a") ms, bare window $(ms "$b") ms, ratio $(python3 -c "print(f'{$a/$b:.2f}')")"
    local ca cb
    ca=$(med "${zc[@]}"); cb=$(med "${bc[@]}")
    echo "  CPU time of the whole run (user+sys): app ${ca} ms, bare window ${cb} ms, ratio $(python3 -c "print(f'{$ca/max($cb,1):.2f}')")"
    local rf
    rf=$(med "${zf[@]}")
    echo "  peak RSS at the first frame: app $(python3 -c "print(f'{$rf/1024:.1f}')") MB, bare window $(python3 -c "print(f'{$rb/1024:.1f}')") MB, ratio $(python3 -c "print(f'{$rf/$rb:.2f}')")"
    echo "  peak RSS of the whole run: app $(python3 -c "print(f'{$ra/1024:.1f}')") MB, ratio $(python3 -c "print(f'{$ra/$rb:.2f}')")"
    local line="  app's trace (ms after the process start):"
    for st in "${steps[@]}"; do
        # shellcheck disable=SC2086
        line+=" $st $(ms "$(med ${trace[$st]})")"
    done
    [ ${#steps[@]} -gt 0 ] && echo "$line, first sign-in frame $(ms "$a")"
    line="  app's peak RSS at each step's end (MB):"
    for st in "${steps[@]}"; do
        # shellcheck disable=SC2086
        [ -n "${rss[$st]:-}" ] && line+=" $st $(python3 -c "print(f'{$(med ${rss[$st]})/1024:.1f}')")"
    done
    [ ${#steps[@]} -gt 0 ] && echo "$line, first sign-in frame $(python3 -c "print(f'{$rf/1024:.1f}')")"
    return 0
}

# The script runs itself again inside Xvfb for the real-window series.
if [ "${STARTUP_SERIES:-}" = xvfb ]; then
    series "Xvfb (xcb)"
    exit 0
fi
QT_QPA_PLATFORM=offscreen series "offscreen"
if command -v xvfb-run >/dev/null; then
    STARTUP_SERIES=xvfb QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$ZUVEK" "$RUNS"
fi
