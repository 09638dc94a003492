#!/usr/bin/env bash
# The digest of every program the controller tests export, one operation kind each, on the
# operation job Calculate runs: run it on two builds and compare, byte for byte.
#   scripts/compare-export-road.sh <build dir> > after.txt
#   scripts/compare-export-road.sh <build dir> before.txt    (exits 1 on any difference)
set -euo pipefail
build=${1:?build directory}
before=${2:-}
filter='ControllerToolExport.*:ControllerExport.Pocket*:ControllerLaser.*:FourAxisJobs.TheScrew*'
binary="$build/tests/workarea/workarea_tests"
[ -x "$binary" ] || { echo "no $binary: build workarea_tests first" >&2; exit 2; }
digests=$(mktemp)
trap 'rm -f "$digests"' EXIT
QT_QPA_PLATFORM=offscreen "$binary" --gtest_filter="$filter" \
    | grep -o 'program-digest .*' | sort > "$digests"
if [ -z "$before" ]; then
    cat "$digests"
    exit 0
fi
if diff "$before" "$digests"; then
    echo "all $(wc -l < "$digests") programs the same"
else
    exit 1
fi
