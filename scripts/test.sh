#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The cloud suites start the Firebase emulators themselves: the Authentication emulator
# is installed into .emulators/ here; a missing Firestore emulator fails the run.
bash scripts/emulators.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A failed test program runs once more before the run counts as failed: the cloud
# suites talk to emulator processes and have failed once under full load; a retried
# failure still shows in the output.
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j 2 --timeout 600 --repeat until-pass:2
