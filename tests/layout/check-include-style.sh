#!/usr/bin/env bash
# Inside an area, its own headers are included with quotes relative to the
# area's folder ("X.h", "internal/X.h", "sub/X.h"; a header in a subfolder
# reaches the folder above as "../X.h", which also resolves for other areas);
# <area/X.h> is for other areas. Flags "area/X.h" or <area/X.h> inside the area.
set -u
root="$1"
status=0
for dir in "$root"/src/*/; do
    area="$(basename "$dir")"
    hits=$(grep -rnE "#include *[<\"]$area/" "$dir" \
           --include='*.h' --include='*.cpp' 2>/dev/null || true)
    if [ -n "$hits" ]; then
        echo "$area includes its own headers in another style:"
        echo "$hits"
        status=1
    fi
done
exit $status
