#pragma once

// Shared by the support tests: a tab support of either shape, placed as tab creation places it.

#include <toolpath/path/CuboidSupport.h>
#include <toolpath/path/TriangleSupport.h>

#include <memory>

namespace toolpath::test {

inline std::unique_ptr<PathSupport> makeTabSupport(bool triangle, const glm::dvec3 &base,
                                                   const glm::dvec3 &size,
                                                   const glm::dvec3 &direction, float bottomZ,
                                                   float topZ)
{
    if (triangle) {
        auto s = std::make_unique<TriangleSupport>(base, size, direction);
        s->bottomZ = bottomZ;
        s->topZ = topZ;
        return s;
    }
    auto s = std::make_unique<CuboidSupport>(base, size, direction);
    s->bottomZ = bottomZ;
    s->topZ = topZ;
    return s;
}

} // namespace toolpath::test
