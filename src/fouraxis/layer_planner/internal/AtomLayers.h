#pragma once

#include "AtomRecords.h"

#include <cstdint>
#include <vector>

namespace fouraxis::layerplanner {

using Contour3f = std::vector<Vec3f>;

// One edge of a layer contour in the nearest-point tree.
struct ContourSegment
{
    Vec3f start{};
    Vec3f direction{}; // end - start
    float length_squared = 0.0f;
    Vec3f box_min{};
    Vec3f box_max{};
    std::int64_t id = 0; // running number over the layer, contour by contour, edge by edge
};

// A median-split box tree over a layer's contour edges, leaves of at most 8; node 0 the root,
// parents before children. Built once, then only read.
class ContourSegmentBvh
{
public:
    struct Node
    {
        Vec3f box_min{};
        Vec3f box_max{};
        std::int32_t left = -1;
        std::int32_t right = -1;
        std::int64_t first = 0;
        std::int64_t end = 0;
    };

    explicit ContourSegmentBvh(std::vector<ContourSegment> segments);

    // The contour point nearest to the query; on equal distances the lower id wins. The query
    // itself for an empty tree.
    Vec3f nearestPoint(const Vec3f &query, std::int64_t *id = nullptr) const;

    const std::vector<ContourSegment> &segments() const { return m_segments; }
    const std::vector<Node> &nodes() const { return m_nodes; }
    std::int32_t root() const { return m_nodes.empty() ? -1 : 0; }

private:
    std::int32_t build(std::int64_t first, std::int64_t end);
    void nearest(std::int32_t node, const Vec3f &q, Vec3f &best, float &bestD2,
                 std::int64_t &bestId) const;

    std::vector<ContourSegment> m_segments;
    std::vector<Node> m_nodes;
};

// One segment per point to the next, the closing edge and zero-length edges included; contours
// under two points are skipped.
std::vector<ContourSegment> collectContourSegments(const std::vector<Contour3f> &contours);

// perEdge: every non-degenerate edge split into ceil(L / spacing) equal pieces, its start
// kept; else max(3, ceil(perimeter / spacing)) samples evenly spaced in arc length from the
// first point. Empty under three points. Throws std::invalid_argument for counts past memory.
Contour3f resampleClosedContour(const Contour3f &points, float spacing, bool perEdge);

// The contours grown by the tip radius + 0.002 and resampled at the atomic spacing, at height;
// per edge for the finish configuration's tapered tools.
std::vector<Contour3f> compensateLayerContours(const std::vector<Contour3f> &contours,
                                               const SlicePlannerParams &params, float height);

// The planning layer of a slice: one atom per edge of the compensated, resampled contours,
// with its contact points on the input contours. Seconds are added to the accumulators given.
AtomLayer BuildPlanningLayer(std::int32_t sliceIndex, const std::vector<Contour3f> &contours,
                             const SlicePlannerParams &params,
                             double *compensationSeconds = nullptr,
                             double *mappingSeconds = nullptr);

// The material collision layer: one atom per edge of the physical contours, no offset.
AtomLayer BuildMaterialCollisionLayer(std::int32_t sliceIndex,
                                      const std::vector<Contour3f> &contours);

// Every point p as R p + t of the frame.
std::vector<Contour3f> transformContours(const PlanningFrame &frame,
                                         const std::vector<Contour3f> &contours);

} // namespace fouraxis::layerplanner
