#!/usr/bin/env bash
# Private headers of an area (src/<area>/internal/, or internal/ of a subfolder of the area)
# are included only by that area.
set -u
root="$1"
status=0
for dir in "$root"/src/*/; do
    area="$(basename "$dir")"
    hits=$(grep -rnE "#include *[<\"]$area/([^/\"<>]+/)*internal/" "$root/src" "$root/tests" "$root/bench" "$root/fuzz" 2>/dev/null \
           | grep -v "^$root/src/$area/" || true)
    if [ -n "$hits" ]; then
        echo "private headers of $area included from outside it:"
        echo "$hits"
        status=1
    fi
done
exit $status
