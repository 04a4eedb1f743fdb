#!/usr/bin/env bash
# The app's start with a saved session on the cloud backend, to the first frame of the live
# dashboard (its device list known and every listed device's state drawn): a user with 100
# linked devices (every third online) side by side with a user without devices, the same
# start otherwise. Both start from the local cache an earlier start left, as every start
# after the first on a computer does. Runs alternate between the two users; medians, and
# the ratio of the two. Offscreen; starts a Firestore emulator with the deployment's rules
# and an Authentication emulator (bench/emulators.sh).
#   bench/cloud_start.sh [RUNS] [DEVICES]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-11}
COUNT=${2:-100}
BUILD_DIR=${BUILD_DIR:-build}
ZUVEK=$BUILD_DIR/src/app/zuvek
CTL=$BUILD_DIR/src/cli/zuvekctl
SESSION=$BUILD_DIR/bench/bench_app_session
for b in "$ZUVEK" "$CTL" "$SESSION"; do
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
ctl() { "$CTL" --backend firebase --config "$work/config.json" "$@" 2>/dev/null; }

# A verified user signed in to the app with its own data folder ($1): signed up (zuvekctl),
# its address verified through the emulator's codes, then signed in as the app signs in.
# Prints its uid.
user() {
    local dir=$1 email="bench-$RANDOM$RANDOM@example.com"
    ctl --data-dir "$dir" signup --name Bench --surname User --password-file "$work/password" "$email" >/dev/null
    python3 - "$AUTH_HOST" "$email" <<'PY'
import json, sys, urllib.request
host, email = sys.argv[1], sys.argv[2]
codes = json.load(urllib.request.urlopen(f"http://{host}/emulator/v1/projects/demo-zuvek/oobCodes"))["oobCodes"]
for c in codes:
    if c["email"].lower() == email.lower() and c["requestType"] == "VERIFY_EMAIL":
        req = urllib.request.Request(f"http://{host}/identitytoolkit.googleapis.com/v1/accounts:update?key=bench-api-key",
                                     data=json.dumps({"oobCode": c["oobCode"]}).encode(), headers={"Content-Type": "application/json"})
        urllib.request.urlopen(req).read()
PY
    "$SESSION" "$work/config.json" "$dir" "$email" "$work/password"
    ctl --data-dir "$dir" whoami | python3 -c 'import json,sys; print(json.load(sys.stdin)["uid"])'
    ctl --data-dir "$dir" logout >/dev/null 2>&1 # zuvekctl's own session, not the app's
}
full=$work/full empty=$work/empty
uid=$(user "$full")
user "$empty" >/dev/null

# The devices and the user's links to them, written past the rules in one commit.
python3 - "$FIRESTORE_HOST" "$uid" "$COUNT" <<'PY'
import json, random, string, sys, urllib.request
host, uid, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
root = "projects/demo-zuvek/databases/(default)/documents"
prefix = "ZUVEK-S" + "".join(random.choice(string.ascii_uppercase) for _ in range(5))
s = lambda v: {"stringValue": v}
b = lambda v: {"booleanValue": v}
writes = []
for i in range(count):
    code = f"{prefix}{i}"
    writes.append({"update": {"name": f"{root}/cihazlar/{code}", "fields": {
        "kullanici_id": s(uid), "durum": s("online" if i % 3 == 0 else "offline"), "cihaz_tipi": s("NEP"),
        "kontrol": {"mapValue": {"fields": {f"role_{r}": b(False) for r in range(1, 5)}}}}}})
    writes.append({"update": {"name": f"{root}/kullanicilar/{uid}/cihazlarim/{code}", "fields": {
        "cihaz_kod": s(code), "cihaz_ismi": s(f"Cihaz {i}"), "cihaz_tipi": s("NEP"), "sahip_mi": b(True), "erisim": s("tam")}}})
req = urllib.request.Request(f"http://{host}/v1/{root}:commit", data=json.dumps({"writes": writes}).encode(),
                             headers={"Content-Type": "application/json", "Authorization": "Bearer owner"})
urllib.request.urlopen(req).read()
PY

med() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
ms() { printf '%d.%01d' $(($1 / 1000)) $((($1 % 1000) / 100)); } # microseconds as ms
# One start of the app on the data folder $1: microseconds to the live dashboard's frame.
start() {
    local s out e
    s=$(date +%s%N)
    out=$(timeout 120 "$ZUVEK" --backend firebase --config "$work/config.json" --data-dir "$1" --startup-probe 2>/dev/null | tr '\n' ' ')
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
echo "saved session -> live dashboard, $COUNT devices   median $(ms "$mf") ms   (min $(ms "$(med "$(printf '%s\n' "${f[@]}" | sort -n | head -1)")"), $RUNS runs)"
echo "saved session -> live dashboard, no devices    median $(ms "$mz") ms   (min $(ms "$(printf '%s\n' "${z[@]}" | sort -n | head -1)"), $RUNS runs)"
python3 -c "print('ratio %.2f (goal at most 1.50)' % ($mf / $mz))"
