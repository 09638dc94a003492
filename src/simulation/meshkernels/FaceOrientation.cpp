/*
 * Judges from face directions whether a shape looks layered and, if so, groups its neighbouring
 * slice planes of equal outline. Triangle normals, weighted by area, are counted into directions
 * spread over the sphere, and the entropy of that count is low when few directions dominate. Only
 * below the threshold is the slicing done, since it is the costlier step. Outlines are compared by
 * box, then area, then polygon difference. The entropy covers all meshes passed in, while the
 * slicing takes the first one only.
 */
#include "meshkernels/internal/FaceOrientation.h"

#include "meshkernels/KernelRecords.h"

#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>
#include <geometry/mesh/MeshSlicer.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace simulation {

namespace {

// 2 pi times the golden ratio: the azimuth step of the lattice.
constexpr double kGoldenAzimuth = 10.166407384630519;
constexpr float kNearZeroNormal = 1e-6f;
// Weights are cross product lengths, twice the triangle areas, so this stands for half a square
// unit of surface.
constexpr double kSmallestTotalWeight = 1.0;
// Keeps the logarithm finite for empty bins; each adds only about 3e-11 to the entropy.
constexpr double kSmallestProbability = 1e-12;
// With natural logarithms, N equally filled bins give ln N: six give 1.79 and count as layered, a
// hundred give 4.61 and do not. The limit lies near twenty bins.
constexpr float kLayeredEntropy = 3.0f;
constexpr float kBoxTolerance = 0.01f;
constexpr double kAreaTolerance = 0.01;
constexpr double kLargestDifferenceArea = 10.0;
constexpr double kSortGrid = 0.001;

Clip::PathD pathOf(const FlaggedContour &contour)
{
    Clip::PathD path;
    path.reserve(contour.points.size());
    for (const glm::dvec2 &p : contour.points)
        path.push_back({p.x, p.y});
    return path;
}

} // namespace

void forEachTriangleCross(const std::vector<const MeshData *> &meshes,
                          const std::function<void(const glm::vec3 &, const glm::vec3 &)> &visit)
{
    for (const MeshData *mesh : meshes) {
        if (!mesh)
            continue;
        for (const Triangle_CL &t : trianglesOf(*mesh)) {
            // The cross product points by the winding a, b, c and is as long as twice the area:
            // legs of 3 and 4 at a right angle give 12.
            const glm::vec3 a(t.a.x, t.a.y, t.a.z), b(t.b.x, t.b.y, t.b.z), c(t.c.x, t.c.y, t.c.z);
            visit(a, glm::cross(b - a, c - b));
        }
    }
}

std::vector<FaceNormalSample> collectFaceNormals(const std::vector<const MeshData *> &meshes)
{
    std::vector<FaceNormalSample> samples;
    forEachTriangleCross(meshes, [&samples](const glm::vec3 &, const glm::vec3 &n) {
        const float length = glm::length(n);
        // A sliver has no direction to count; it weighs nothing either.
        if (length > 0.0f && std::isfinite(length))
            samples.push_back({static_cast<double>(length), n / length});
    });
    return samples;
}

// Splits space so that every vector falls into exactly one octant, 0 to 3 for z above zero and 4
// to 7 for the rest, z = 0 included. Directions and normals must both be sorted by this function,
// or a normal would be compared with the wrong list.
int octantIndex(const glm::vec3 &v)
{
    if (v.z > 0.0f) {
        if (v.x > 0.0f)
            return v.y >= 0.0f ? 1 : 0;
        return v.y > 0.0f ? 2 : 3;
    }
    if (v.x > 0.0f)
        return v.y >= 0.0f ? 5 : 4;
    return v.y > 0.0f ? 6 : 7;
}

std::array<std::vector<glm::vec3>, 8> fibonacciDirectionsByOctant(int count)
{
    std::array<std::vector<glm::vec3>, 8> octants;
    for (int i = 0; i < count; ++i) {
        // Equal steps in z cut the sphere into bands of equal area, so the directions are evenly
        // spread. The first is (0, 0, 1), which lands in octant 3; the last stops short of the
        // opposite pole.
        const double theta = std::acos(1.0 - 2.0 * i / count);
        const double phi = i * kGoldenAzimuth;
        const glm::vec3 d(static_cast<float>(std::cos(phi) * std::sin(theta)),
                          static_cast<float>(std::sin(phi) * std::sin(theta)),
                          static_cast<float>(std::cos(theta)));
        octants[static_cast<std::size_t>(octantIndex(d))].push_back(d);
    }
    return octants;
}

float faceOrientationEntropy(const std::vector<FaceNormalSample> &samples, int count)
{
    if (count <= 0)
        return 0.0f;
    const std::array<std::vector<glm::vec3>, 8> octants = fibonacciDirectionsByOctant(count);
    // Lays the octants' bins end to end in one array; firstBin turns an index within an octant
    // into a place there.
    std::array<std::size_t, 8> firstBin{};
    std::size_t bins = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        firstBin[k] = bins;
        bins += octants[k].size();
    }
    std::vector<double> weight(bins, 0.0);
    for (const FaceNormalSample &s : samples) {
        const glm::vec3 &n = s.normal;
        if (std::abs(n.x) < kNearZeroNormal && std::abs(n.y) < kNearZeroNormal &&
            std::abs(n.z) < kNearZeroNormal)
            continue;
        const std::size_t octant = static_cast<std::size_t>(octantIndex(n));
        const std::vector<glm::vec3> &directions = octants[octant];
        float best = -1.0f;
        std::size_t bestIndex = directions.size();
        for (std::size_t i = 0; i < directions.size(); ++i) {
            // Both vectors have unit length, so the largest dot product means the smallest angle.
            // Only the normal's own octant is searched, which saves most comparisons.
            const float d = glm::dot(directions[i], n);
            if (d > best) {
                best = d;
                bestIndex = i;
            }
        }
        // An octant without directions, possible with a small count, leaves bestIndex at the
        // list's size, and the normal is not counted.
        if (bestIndex < directions.size())
            weight[firstBin[octant] + bestIndex] += s.weight;
    }
    double total = 0.0;
    for (double w : weight)
        total += w;
    // Written as a negation so that a NaN total also ends here.
    if (!(total >= kSmallestTotalWeight))
        return 0.0f;
    float entropy = 0.0f;
    for (double w : weight) {
        const float p = static_cast<float>(std::max(w / total, kSmallestProbability));
        entropy -= p * std::log(p);
    }
    return entropy;
}

FlaggedContour sliceContourToFlagged(const SlicePolygon &contour)
{
    std::vector<glm::dvec2> points;
    points.reserve(contour.points.size());
    // Dropping z lets outlines from planes of different heights be compared.
    for (const glm::vec3 &p : contour.points)
        points.emplace_back(p.x, p.y);
    return FlaggedContour(points);
}

bool contoursMatch(const FlaggedContour &a, const FlaggedContour &b)
{
    if (!a.bounds.nearlyEqual(b.bounds, kBoxTolerance))
        return false;
    const Clip::PathD pa = pathOf(a);
    const Clip::PathD pb = pathOf(b);
    if (std::abs(Utility::polygonAbsArea(pa) - Utility::polygonAbsArea(pb)) > kAreaTolerance)
        return false;
    // Only what a has beyond b is measured. The areas already agree within 0.01, so what b has
    // beyond a is about as large.
    const Clip::PathsD difference = Clip::Difference({pa}, {pb}, Clip::FillRule::NonZero, 2);
    return difference.empty() || std::abs(Clip::Area(difference)) < kLargestDifferenceArea;
}

bool contourSetsMatch(const std::vector<FlaggedContour> &a, const std::vector<FlaggedContour> &b)
{
    if (a.size() != b.size())
        return false;
    // x on a grid, so the order is a strict weak one and near-equal x fall back to y.
    const auto key = [](const FlaggedContour &c) {
        // Minimum x of 1.2341 and 1.2349 both fall in cell 1234, so y decides between them.
        const double cell = std::floor(static_cast<double>(c.bounds.min.x) / kSortGrid);
        return std::make_pair(cell, static_cast<double>(c.bounds.min.y));
    };
    const auto order = [&key](const FlaggedContour *x, const FlaggedContour *y) {
        return key(*x) < key(*y);
    };
    std::vector<const FlaggedContour *> sa, sb;
    for (const FlaggedContour &c : a)
        sa.push_back(&c);
    for (const FlaggedContour &c : b)
        sb.push_back(&c);
    std::stable_sort(sa.begin(), sa.end(), order);
    std::stable_sort(sb.begin(), sb.end(), order);
    // Contours are paired by sorted place alone; one pair that differs makes the sets differ.
    for (std::size_t i = 0; i < sa.size(); ++i)
        if (!contoursMatch(*sa[i], *sb[i]))
            return false;
    return true;
}

std::vector<std::vector<int>> groupMatchingSlicePlanes(const std::vector<const MeshData *> &meshes,
                                                       float step)
{
    std::vector<std::vector<int>> groups;
    if (meshes.empty() || !meshes.front())
        return groups;
    MeshSlicer slicer;
    SliceMesh target;
    target.mesh = meshes.front();
    slicer.setTargetMesh(target);
    slicer.addPlanePolylineMeshes(glm::vec3(0.0f, 0.0f, 1.0f), step);
    const std::vector<std::vector<SlicePolygon>> &planes = slicer.planePolygons();
    if (planes.empty())
        return groups;
    const auto contoursOf = [&planes](std::size_t plane) {
        std::vector<FlaggedContour> contours;
        for (const SlicePolygon &p : planes[plane])
            contours.push_back(sliceContourToFlagged(p));
        return contours;
    };
    // Each plane is compared with the first of its group, not with the one before, so small
    // changes from plane to plane cannot add up unnoticed within a group. Only neighbours are
    // joined: outlines A A B A give {0, 1}, {2}, {3}.
    std::vector<FlaggedContour> reference = contoursOf(0);
    std::vector<int> group{0};
    for (std::size_t e = 1; e < planes.size(); ++e) {
        std::vector<FlaggedContour> current = contoursOf(e);
        if (contourSetsMatch(reference, current)) {
            group.push_back(static_cast<int>(e));
            continue;
        }
        groups.push_back(std::move(group));
        group = {static_cast<int>(e)};
        reference = std::move(current);
    }
    // The last group has no differing plane after it to close it, so it is stored here.
    if (!group.empty())
        groups.push_back(std::move(group));
    return groups;
}

LayeredShape analyseLayeredShape(const std::vector<const MeshData *> &meshes)
{
    LayeredShape shape;
    shape.entropy = faceOrientationEntropy(collectFaceNormals(meshes));
    // Too little surface gives entropy 0 and so also counts as grouped; with no meshes,
    // planeGroups then stays empty.
    if (shape.entropy < kLayeredEntropy) {
        shape.grouped = true;
        shape.planeGroups = groupMatchingSlicePlanes(meshes, 1.0f);
    }
    return shape;
}

float axisAlignedAreaFraction(const std::vector<const MeshData *> &meshes)
{
    double total = 0.0, aligned = 0.0;
    for (const FaceNormalSample &s : collectFaceNormals(meshes)) {
        total += s.weight;
        const float z = std::abs(s.normal.z);
        // Counts faces whose normal lies within about 2.6 degrees of the z axis, or within 0.06
        // degrees of the xy plane. Upright walls count whichever way they face: (0.6, 0.8, 0) is
        // included. The doubled areas cancel out in the final ratio.
        if (z > 0.999f || z < 0.001f)
            aligned += s.weight;
    }
    if (!(total >= kSmallestTotalWeight))
        return 0.0f;
    return static_cast<float>(aligned / total);
}

} // namespace simulation
