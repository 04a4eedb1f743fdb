#!/usr/bin/env bash
# Runs ctest with the given arguments, running a failed test once more before it counts as
# failed, and names at the end every test that passed only when run again: the run stays
# green, but a test that needed a second try is seen (its first failure is printed above).
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest "$@" --repeat until-pass:2 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# Result lines: "  3/40 Test  #3: name ......   Passed  1.2 sec" or "***Failed" / "***Timeout" / ...
failed=$(sed -nE 's/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: ([^ ]+) .*\*\*\*.*/\2/p' "$log" | sort -u)
passed=$(sed -nE 's/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: ([^ ]+) [. ]+ Passed.*/\2/p' "$log" | sort -u)
again=$(comm -12 <(echo "$failed") <(echo "$passed") | sed '/^$/d')
if [ -n "$again" ]; then
    echo
    echo "=== Passed only when run again (their first failure is printed above):"
    echo "$again" | sed 's/^/    /'
fi
exit "$status"
