#!/usr/bin/env bash
# Coverage-guided fuzzing of the decoders of outside input with libFuzzer.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
# Installs clang and its libFuzzer runtime when missing, builds the harnesses in build-fuzz/
# (clang, coverage, AddressSanitizer, UndefinedBehaviorSanitizer), then runs each named
# harness (all by default) for SECONDS (default 600), at most FUZZ_JOBS (default 2) at a
# time under `nice`. Each starts from fuzz/seeds/<harness>/ and fuzz/regressions/<harness>/
# and keeps what it finds in build-fuzz/corpus/<harness>/ (not committed). A crash, time-out,
# leak or out-of-memory input is copied to fuzz/regressions/<harness>/ and the script exits 1.
# The figures of each run are printed in a table at the end (and kept in build-fuzz/summary.md).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_HARNESS=${1:-600}
shift $(( $# > 0 ? 1 : 0 ))
ALL_HARNESSES=(cli_value stored_row firestore_read firestore_listen qr_code maildir_message cloud_config)
HARNESSES=("$@")
[ ${#HARNESSES[@]} -gt 0 ] || HARNESSES=("${ALL_HARNESSES[@]}")
for h in "${HARNESSES[@]}"; do
  [[ " ${ALL_HARNESSES[*]} " == *" $h "* ]] || { echo "unknown harness: $h (one of: ${ALL_HARNESSES[*]})" >&2; exit 2; }
done
JOBS=${FUZZ_JOBS:-2}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
MAX_LEN=${FUZZ_MAX_LEN:-8192}
TIMEOUT=${FUZZ_TIMEOUT:-10}        # seconds one input may take before it counts as a hang
RSS_LIMIT=${FUZZ_RSS_LIMIT_MB:-2048}

# clang 14 and its runtime (libFuzzer, the sanitizers) come from Debian; the normal build
# does not need them, so they are named here on top of the project's own dependencies.
bash scripts/deps.sh clang libclang-rt-14-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DZUVEK_FUZZ=ON -DZUVEK_BUILD_TESTS=OFF -DZUVEK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
targets=()
for h in "${HARNESSES[@]}"; do targets+=("fuzz_$h"); done
nice -n 10 cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-2}" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run() {
  local h=$1
  local corpus="$BUILD/corpus/$h" artifacts="$BUILD/artifacts/$h/" log="$BUILD/logs/$h.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  rm -f "$artifacts"/*
  local inputs=("fuzz/seeds/$h")
  [ -d "fuzz/regressions/$h" ] && inputs+=("fuzz/regressions/$h")
  local extra=()
  [ -f "fuzz/dicts/$h.dict" ] && extra+=(-dict="fuzz/dicts/$h.dict")
  # The cloud store's client threads free memory after the input that allocated it, so
  # every input would look like a leak and pay for a full leak scan (20 times slower):
  # leaks of this harness are found by its replay under the sanitizers instead.
  [ "$h" = firestore_listen ] && extra+=(-detect_leaks=0)
  # The first folder receives the new inputs; the seeds and regressions are only read.
  nice -n 10 "$BUILD/fuzz/fuzz_$h" "$corpus" "${inputs[@]}" -max_total_time="$SECONDS_PER_HARNESS" \
      -timeout="$TIMEOUT" -rss_limit_mb="$RSS_LIMIT" -max_len="$MAX_LEN" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "${extra[@]}" >"$log" 2>&1 || true
}

started=$(date +%s)
for h in "${HARNESSES[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  echo "fuzzing $h for $SECONDS_PER_HARNESS s (log: $BUILD/logs/$h.log)"
  run "$h" &
done
wait

status=0
summary="$BUILD/summary.md"
{
  echo "| harness | seconds | executions | exec/s | cov | ft | corpus | findings |"
  echo "|---|---|---|---|---|---|---|---|"
} >"$summary"
for h in "${HARNESSES[@]}"; do
  log="$BUILD/logs/$h.log"
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  seconds=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | awk '{print $5}' || true)
  findings=()
  for f in "$BUILD/artifacts/$h"/*; do
    [ -e "$f" ] || continue
    case "$(basename "$f")" in
      crash-*|timeout-*|oom-*|leak-*)
        mkdir -p "fuzz/regressions/$h"
        cp "$f" "fuzz/regressions/$h/"
        findings+=("$(basename "$f")")
        status=1 ;;
    esac
  done
  if [ ${#findings[@]} -gt 0 ]; then
    echo "== $h: ${#findings[@]} finding(s), copied to fuzz/regressions/$h/; the report:" >&2
    grep -E -A30 'ERROR: |runtime error|invariant broken|ALARM|out-of-memory' "$log" | head -60 >&2 || true
  fi
  # The corpus as libFuzzer last reported it (its folder also keeps earlier runs' inputs).
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$h" "${seconds:-?}" "$(stat number_of_executed_units)" \
    "$(stat average_exec_per_sec)" "${cov:-?}" "${ft:-?}" "${corp:-?}" \
    "${#findings[@]}${findings:+ (${findings[*]})}" >>"$summary"
done
echo
cat "$summary"
echo "Fuzzing: $(( $(date +%s) - started )) s"
exit $status
