/*
 * Stateless geometry helpers: bounding planes of meshes, grouping of mesh outlines into outers
 * with what lies inside them, a test of a square footprint against a height grid, and small
 * comparisons. Nothing is kept between calls; results are returned, except that raiseTo and
 * lowerTo change their first argument. Null meshes are skipped, and a grid or footprint whose
 * sizes do not match gives false. The tolerance tests build on one another, from points up to
 * triangles.
 */
#include "meshkernels/internal/SmallGeometry.h"

#include <geometry/Box3.h>
#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

namespace simulation {

// Three planes pass through the low corner of the joint box with normals along the negative axes,
// three through the high corner with normals along the positive ones, so every normal points out
// of the box. An empty box gives no planes.
std::vector<ReferencePlane> boxFacePlanes(const std::vector<const MeshData *> &meshes)
{
    Box3 box;
    for (const MeshData *mesh : meshes) {
        if (!mesh)
            continue;
        Box3 own;
        for (const glm::vec3 &p : mesh->positions)
            own.expandByPoint(p);
        box.unionWith(own);
    }
    if (box.isEmpty())
        return {};
    return {{box.min, {-1, 0, 0}}, {box.min, {0, -1, 0}}, {box.min, {0, 0, -1}},
            {box.max, {1, 0, 0}},  {box.max, {0, 1, 0}},  {box.max, {0, 0, 1}}};
}

// Each mesh is read as one closed outline: its positions in stored order, with z dropped. The
// largest unplaced outline opens a group and takes every unplaced outline whose first point lies
// inside it, at any depth. With nested outlines of area 100, 25 and 4, the first group takes both
// others as inner and no second group is made.
std::vector<ContainedContours> groupContainedContours(const std::vector<const MeshData *> &meshes)
{
    std::vector<Clip::PathD> paths;
    for (const MeshData *mesh : meshes) {
        if (!mesh || mesh->positions.empty())
            continue;
        Clip::PathD path;
        path.reserve(mesh->positions.size());
        for (const glm::vec3 &p : mesh->positions)
            path.push_back({p.x, p.y});
        paths.push_back(std::move(path));
    }
    // Largest first: a path can only hold smaller ones, so every container comes before
    // what it contains.
    std::vector<double> area(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        area[i] = Utility::polygonAbsArea(paths[i]);
    std::vector<std::size_t> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so outlines of equal area keep the order of their meshes.
    std::stable_sort(order.begin(), order.end(),
                     [&area](std::size_t a, std::size_t b) { return area[a] > area[b]; });

    // Unplaced paths by the x of their first point, so each group looks only at the paths
    // whose first point lies within its x range.
    std::multimap<double, std::size_t> unplaced;
    std::vector<std::size_t> rank(paths.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = r;
        if (!paths[order[r]].empty())
            unplaced.emplace(paths[order[r]].front().x, order[r]);
    }
    std::vector<bool> placed(paths.size(), false);
    std::vector<ContainedContours> groups;
    for (std::size_t r = 0; r < order.size(); ++r) {
        const std::size_t i = order[r];
        if (placed[i])
            continue;
        placed[i] = true;
        ContainedContours group;
        group.outer = paths[i];
        double minX = 0.0, maxX = 0.0;
        for (std::size_t k = 0; k < paths[i].size(); ++k) {
            minX = k == 0 ? paths[i][k].x : std::min(minX, paths[i][k].x);
            maxX = k == 0 ? paths[i][k].x : std::max(maxX, paths[i][k].x);
        }
        // A first point can only be inside if its x lies in [minX, maxX], so the scan starts at
        // minX and stops past maxX. Entries already in a group, the outer's own included, are
        // erased when the scan meets them.
        for (auto it = unplaced.lower_bound(minX); it != unplaced.end() && it->first <= maxX;) {
            const std::size_t j = it->second;
            if (placed[j] || rank[j] <= r) {
                it = placed[j] ? unplaced.erase(it) : std::next(it);
                continue;
            }
            // The first point stands for the whole outline, so outlines are expected not to cross.
            // A point exactly on the edge does not count as inside.
            if (Clip::PointInPolygon(paths[j].front(), paths[i]) ==
                Clip::PointInPolygonResult::IsInside) {
                placed[j] = true;
                Clip::PathD hole = paths[j];
                // Outers keep their winding and inner outlines are turned round, so outlines that
                // all came in with one winding leave with holes opposite to their outer.
                std::reverse(hole.begin(), hole.end());
                group.inner.push_back(std::move(hole));
                it = unplaced.erase(it);
                continue;
            }
            ++it;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Footprint entry m * n + k is laid over map cell (firstRow + m, firstCol + k). Only its z is
// used, as an offset on position.z, and a hit needs a height strictly above that sum.
bool footprintHitsHeightMap(const glm::vec3 &position, const HeightGrid &map,
                            const std::vector<glm::vec3> &footprint, int n, float radius)
{
    if (n <= 0 || footprint.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n))
        return false;
    // The negated comparison also refuses a NaN cell size.
    if (!(map.cell > 0.0) || map.cols <= 0 || map.rows <= 0 ||
        map.heights.size() !=
            static_cast<std::size_t>(map.cols) * static_cast<std::size_t>(map.rows))
        return false;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(radius))
        return false;
    // With y 5, radius 1, origin 0 and cell 0.5 the first row is floor(4 / 0.5) = 8. It stays a
    // double so that a position far off the map is range-checked before the cast to an index.
    const double firstRow = std::floor((position.y - radius - map.origin.y) / map.cell);
    const double firstCol = std::floor((position.x - radius - map.origin.x) / map.cell);
    for (int m = 0; m < n; ++m) {
        const double row = firstRow + m;
        if (row < 0.0 || row >= map.rows)
            continue;
        for (int k = 0; k < n; ++k) {
            const double col = firstCol + k;
            if (col < 0.0 || col >= map.cols)
                continue;
            const std::size_t cell = static_cast<std::size_t>(row) *
                                         static_cast<std::size_t>(map.cols) +
                                     static_cast<std::size_t>(col);
            const float offset = footprint[static_cast<std::size_t>(m * n + k)].z;
            if (map.heights[cell] > position.z + offset)
                return true;
        }
    }
    return false;
}

glm::dvec2 normalizedPlanar(const glm::dvec2 &v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero vector has no direction and comes back as zero, where the division would give NaN.
    return length > 0.0 ? v / length : glm::dvec2(0.0);
}

bool withinTolerance(double a, double b, double tolerance)
{
    // Strict, so a tolerance of 0 matches nothing, not even equal values.
    return tolerance > std::abs(a - b);
}

bool pointsWithinTolerance(const glm::vec3 &a, const glm::vec3 &b, float tolerance)
{
    // Tested per axis, a box and not a sphere: with tolerance 1, points 0.9 apart on all three
    // axes match although their distance is about 1.56.
    return tolerance > std::abs(a.x - b.x) && tolerance > std::abs(a.y - b.y) &&
           tolerance > std::abs(a.z - b.z);
}

bool nearlyEqualFloat(float a, float b)
{
    return std::abs(a - b) < 0.001f;
}

bool trianglesWithinTolerance(const SliceTriangle &a, const SliceTriangle &b, float tolerance)
{
    // Corners are paired by position, so the same triangle listed from another corner normally
    // counts as different.
    return pointsWithinTolerance(a.corner0, b.corner0, tolerance) &&
           pointsWithinTolerance(a.corner1, b.corner1, tolerance) &&
           pointsWithinTolerance(a.corner2, b.corner2, tolerance);
}

void raiseTo(float &maximum, float value)
{
    // A NaN value compares false and leaves the maximum as it was.
    if (value > maximum)
        maximum = value;
}

void lowerTo(float &minimum, float value)
{
    if (value < minimum)
        minimum = value;
}

} // namespace simulation
