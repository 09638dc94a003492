#pragma once

#include "../KernelRecords.h"

#include <cstdint>
#include <vector>

namespace simulation {

// Host twins of the mesh kernels in KernelSources: the same single-precision arithmetic in the
// same order, so device results can be compared with them and machines without a usable
// device still get an answer.

Point_CL closestPointSegment(const Point_CL &p, const Point_CL &a, const Point_CL &b);

// Closest point of the triangle to p. isOuter becomes whether p lies on the side the corner
// order faces; a degenerate triangle (|normal|^2 < 1e-12) gives its first corner and leaves
// isOuter as it was.
Point_CL pointToTriangle(const Point_CL &p, const Triangle_CL &triangle, bool &isOuter);

// generate_height_map for one point and triangle: true with the height where the vertical line
// through (p.x, p.y) meets the triangle, points on an edge or corner included. Triangles seen
// edge-on from above and degenerate ones never meet it.
bool heightOnTriangle(const Point_CL &p, const Triangle_CL &triangle, float &zHit);

// calc for one point and triangle.
ClosetInfo_CL closestInfo(const Point_CL &p, const Triangle_CL &triangle);

// The cutter tests of refine_bisect: a cutter with its tip at height z and its axis through k
// touches the surface point q. Tool types: 0 and 4 ball, 1 flat, 2 and 3 taper; others never
// touch.
bool checkKniefIntersectCl(const Point_CL &k, const Point_CL &q, float z, int toolType,
                           float radius, float halfAngle);

// Inclusive overlap of two boxes on x, y and z.
bool boxesOverlap(const Point_CL &boxMin, const Point_CL &boxMax, const Point_CL &triMin,
                  const Point_CL &triMax);
Point_CL triangleMin(const Triangle_CL &triangle);
Point_CL triangleMax(const Triangle_CL &triangle);

// intersect_aabb for one triangle, and intersect_triangles for one point and triangle (the box
// of half-size 1 around the point).
bool triangleInBox(const Triangle_CL &triangle, const Point_CL &boxMin, const Point_CL &boxMax);
bool triangleNearPoint(const Point_CL &p, const Triangle_CL &triangle);

// The arrays refine_bisect works on, one entry per point.
struct BisectBatch
{
    std::vector<Point_CL> points;
    std::vector<Point_CL> prevPoints;
    std::vector<Point_CL> nextPoints;
    std::vector<std::int32_t> flags;
};

// The cutter refine_bisect tests against.
struct BisectTool
{
    float z = 0.0f;
    int type = 1;
    float radius = 1.0f;
    float halfAngle = 0.0f;
};

// refine_bisect for the first pointCount entries of the batch (which must hold that many) and
// the first triangleCount triangles: ten rounds that move each point halfway between its
// colliding side (prev) and its free side (next); bit 1 of the flag marks a point that some
// round found free with the nearest triangle facing it from outside.
void refineBisectOnHost(BisectBatch &batch, std::size_t pointCount,
                        const std::vector<Triangle_CL> &triangles, std::size_t triangleCount,
                        const BisectTool &tool);

} // namespace simulation
