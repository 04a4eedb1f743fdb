#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite; then builds the suites named in
# SANITIZER_SUITES once more with AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-asan/) and runs them there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The cloud suites start the Firebase emulators themselves: the Authentication emulator
# is installed into .emulators/ here; a missing Firestore emulator fails the run.
bash scripts/emulators.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A failed test program runs once more before the run counts as failed: the cloud
# suites talk to emulator processes and have failed once under full load. A test that
# passed only on its second try is named at the end of the run (scripts/ctest-retry.sh).
bash scripts/ctest-retry.sh --test-dir "${BUILD_DIR:-build}" --output-on-failure -j 2 --timeout 600

# The store, accounts, data and controller suites under the sanitizers (the names are test
# programs; each program's tests carry its name as their ctest label), and the fuzzing
# harnesses' replays of their seeds and regressions (fuzz_replay: a target building them all
# and a label on each). Empty: skipped.
SANITIZER_SUITES=${SANITIZER_SUITES-"test_docstore test_auth test_data test_app test_util fuzz_replay"}
[ -n "$SANITIZER_SUITES" ] || exit 0
SANITIZE_DIR=${SANITIZE_BUILD_DIR:-build-asan}
started=$(date +%s)
source scripts/ccache.sh
cmake -S . -B "$SANITIZE_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
      "${CCACHE_ARGS[@]}" -DZUVEK_SANITIZE=ON -DZUVEK_BUILD_BENCH=OFF >/dev/null
# shellcheck disable=SC2086 # one target per word
cmake --build "$SANITIZE_DIR" -j "$(nproc)" --target $SANITIZER_SUITES
# Every report also goes to a file (of whichever process made it, child processes
# included), so that a report in a run that passed when retried still fails the script.
reports="$PWD/$SANITIZE_DIR/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
labels="^($(echo $SANITIZER_SUITES | tr ' ' '|'))\$"
status=0
bash scripts/ctest-retry.sh --test-dir "$SANITIZE_DIR" -L "$labels" --no-tests=error --output-on-failure -j 2 --timeout 900 || status=$?
if [ -n "$(ls -A "$reports")" ]; then
    for f in "$reports"/*; do echo "=== $f"; cat "$f"; done
    echo "error: the sanitizers reported the problems above" >&2
    status=1
fi
echo "Sanitizer build and suites: $(( $(date +%s) - started )) s"
exit $status
