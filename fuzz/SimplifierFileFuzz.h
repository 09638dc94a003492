#pragma once

// What the simplifier's file readers answer, whatever the bytes: tables whose corners all
// name a vertex and whose positions are finite, which simplify and write without fault; or a
// refusal that leaves the tables empty.

#include "FuzzInvariant.h"

#include <geometry/mesh/QuadricSimplifier.h>

#include <cmath>
#include <string>

inline void checkSimplifierTables(QuadricSimplifier &s, bool ok, const char *subject)
{
    const FuzzInvariant check{subject};
    if (!ok) {
        check(s.vertices.empty() && s.triangles.empty(), "a refusal kept tables");
        return;
    }
    for (const SimplifierTriangle &t : s.triangles)
        for (const std::int32_t v : t.vertices)
            check(v >= 0 && static_cast<std::size_t>(v) < s.vertices.size(),
                  "a corner names no vertex");
    for (const SimplifierVertex &v : s.vertices)
        check(std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                  std::isfinite(v.position.z),
              "a position is no finite number");

    // What was read can be written and read back with the same counts.
    std::string bytes;
    if (s.mz3Bytes(bytes)) {
        QuadricSimplifier back;
        check(back.parseMz3(bytes.data(), bytes.size()), "written mz3 does not read back");
        check(back.vertices.size() == s.vertices.size() &&
                  back.triangles.size() == s.triangles.size(),
              "mz3 round trip changed the counts");
    }
    std::string text;
    check(s.objText(text), "read tables do not write as OBJ");

    // Small meshes are simplified too: whatever the input's shape, no corner may dangle.
    if (s.triangles.size() <= 256) {
        s.simplify(static_cast<std::int32_t>(s.triangles.size() / 2), 7.0, false);
        for (const SimplifierTriangle &t : s.triangles)
            for (const std::int32_t v : t.vertices)
                check(v >= 0 && static_cast<std::size_t>(v) < s.vertices.size(),
                      "a simplified corner names no vertex");
    }
}
