# Sourced by the cloud benchmarks: starts the Cloud Firestore emulator (and, when asked, the
# Authentication emulator from scripts/emulators.sh) on free loopback ports and stops both
# when the script exits.
#   source bench/emulators.sh
#   start_emulators [auth]          sets FIRESTORE_HOST, AUTH_HOST (with auth) and EMULATOR_PGID
#   load_rules PROJECT [FILE]       loads firestore.rules (or FILE) for PROJECT
# Run from the project's root.

LAUNCHER=${ZUVEK_FIRESTORE_EMULATOR:-/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator}
FIREBASE=.emulators/node_modules/.bin/firebase

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

EMULATOR_WORK=""
EMULATOR_PGID=""
AUTH_PGID=""
stop_emulators() {
  [ -n "$EMULATOR_PGID" ] && { kill -CONT -- "-$EMULATOR_PGID" 2>/dev/null || true; kill -- "-$EMULATOR_PGID" 2>/dev/null || true; }
  [ -n "$AUTH_PGID" ] && { kill -- "-$AUTH_PGID" 2>/dev/null || true; }
  [ -n "$EMULATOR_WORK" ] && rm -rf "$EMULATOR_WORK"
  return 0
}

start_emulators() {
  local with_auth=${1:-}
  [ -x "$LAUNCHER" ] || { echo "the Cloud Firestore emulator is missing ($LAUNCHER)" >&2; exit 1; }
  if [ "$with_auth" = auth ] && [ ! -x "$FIREBASE" ]; then
    echo "the Authentication emulator is missing: run scripts/emulators.sh" >&2
    exit 1
  fi
  EMULATOR_WORK=$(mktemp -d)
  trap stop_emulators EXIT
  local port auth_port
  port=$(free_port)
  JAVA="exec java" setsid "$LAUNCHER" start --host=127.0.0.1 --port="$port" >"$EMULATOR_WORK/firestore.log" 2>&1 &
  EMULATOR_PGID=$!
  FIRESTORE_HOST=127.0.0.1:$port
  if [ "$with_auth" = auth ]; then
    auth_port=$(free_port)
    cat >"$EMULATOR_WORK/firebase.json" <<JSON
{"emulators": {"auth": {"host": "127.0.0.1", "port": $auth_port},
               "hub": {"host": "127.0.0.1", "port": $(free_port)},
               "logging": {"host": "127.0.0.1", "port": $(free_port)},
               "ui": {"enabled": false}}}
JSON
    (cd "$EMULATOR_WORK" && exec setsid "$OLDPWD/$FIREBASE" emulators:start --only auth --project demo-zuvek --config "$EMULATOR_WORK/firebase.json") \
      >"$EMULATOR_WORK/auth.log" 2>&1 &
    AUTH_PGID=$!
    AUTH_HOST=127.0.0.1:$auth_port
  fi
  for _ in $(seq 1 600); do
    if curl -sf "http://$FIRESTORE_HOST/" >/dev/null 2>&1 && { [ -z "$AUTH_PGID" ] || curl -sf "http://$AUTH_HOST/" >/dev/null 2>&1; }; then
      return 0
    fi
    sleep 0.1
  done
  echo "the emulators did not start; their logs:" >&2
  cat "$EMULATOR_WORK"/*.log >&2
  exit 1
}

load_rules() {
  local project=$1 file=${2:-firestore.rules}
  python3 -c 'import json, sys; print(json.dumps({"rules": {"files": [{"name": "firestore.rules", "content": open(sys.argv[1]).read()}]}}))' "$file" \
    | curl -sf --noproxy '*' -X PUT -H 'Content-Type: application/json' --data-binary @- \
        "http://$FIRESTORE_HOST/emulator/v1/projects/$project:securityRules" >/dev/null \
    || { echo "the emulator did not take the rules of $file" >&2; exit 1; }
}
