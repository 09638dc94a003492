#!/usr/bin/env bash
# Private headers of an area (src/<area>/internal/, or internal/ of a subfolder of the area)
# are included only by that area, its own tests (tests/<area>/), its benchmarks
# (bench/<area>/) and the fuzz targets built for it: a fuzz source counts as the area's when
# its fenrik_add_fuzzer call in fuzz/CMakeLists.txt links Fenrik::<area> or the area's fuzz
# reader library (fenrik_fuzz_<area>, a subset of its sources) or compiles files of src/<area>/
# (AREA fenrik_<area>, or their paths).
set -u
root="$1"
status=0

# The fenrik_add_fuzzer call that lists fuzz source $1, on one line.
fuzzer_call() {
    awk -v file="$1" '
        /fenrik_add_fuzzer\(/ { call = ""; open = 1 }
        open { call = call " " $0 }
        open && /\)/ {
            open = 0
            if (index(call " ", " " file " ") > 0) { print call; exit }
        }' "$root/fuzz/CMakeLists.txt"
}

for dir in "$root"/src/*/; do
    area="$(basename "$dir")"
    hits=$(grep -rnE "#include *[<\"]$area/([^/\"<>]+/)*internal/" "$root/src" "$root/tests" "$root/bench" "$root/fuzz" 2>/dev/null \
           | grep -v -e "^$root/src/$area/" -e "^$root/tests/$area/" -e "^$root/bench/$area/" || true)
    outside=""
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        file="${hit%%:*}"
        case "$file" in
        "$root"/fuzz/*)
            call=$(fuzzer_call "$(basename "$file")")
            if printf '%s\n' "$call" | grep -qE "(Fenrik::|fenrik_fuzz_|AREA fenrik_)$area([^a-z0-9_]|$)|/src/$area/"; then
                continue
            fi
            ;;
        esac
        outside="$outside$hit"$'\n'
    done <<< "$hits"
    if [ -n "$outside" ]; then
        echo "private headers of $area included from outside it:"
        printf '%s' "$outside"
        status=1
    fi
done
exit $status
