#pragma once

// The union of filled triangles computed exactly by CGAL's Boolean set operations: the
// independent answer the silhouette tests compare with.

#include <geometry/ClipTypes.h>

#include <array>
#include <cstddef>
#include <vector>

namespace GeometryTest {

struct RegionSummary
{
    double area = 0.0;
    std::size_t outers = 0;
    std::size_t holes = 0;
};

// Triangles of either orientation; those without area are left out.
RegionSummary exactTriangleUnion(const std::vector<std::array<Clip::PointD, 3>> &triangles);

} // namespace GeometryTest
