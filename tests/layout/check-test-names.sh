#!/usr/bin/env bash
# Parameterised cases have readable names. A case without a name generator is
# numbered, and shown by its value (CTest's discovery names it so, failures
# print it); the value of a struct without a printer is its raw bytes, which
# change from build to build. Lists the tests of each program given and flags
# such cases.
set -u
status=0
for program in "$@"; do
    if ! listing=$("$program" --gtest_list_tests 2>&1); then
        echo "$program: could not list its tests"
        echo "$listing" | tail -n 5
        status=1
        continue
    fi
    # "Prefix/Suite." lines name the suite; "  Case/3  # GetParam() = 24-byte object <...>" the case.
    hits=$(printf '%s\n' "$listing" | awk '
        /^[^ ]/ { suite = $1 }
        /^  [^ ]+\/[0-9]+  # GetParam\(\) = [0-9]+-byte object/ { print "  " suite $1 }' | sort -u)
    if [ -n "$hits" ]; then
        echo "$(basename "$program"): cases named only by their raw bytes (give the suite a name generator):"
        echo "$hits"
        status=1
    fi
done
exit $status
