#pragma once

#include "../CombinedMds.h"
#include "PlaneFrame.h"

#include "../../collision/ToolPose.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace fouraxis {

using PlanePoint = std::array<float, 2>;
using PlanePolygon = std::vector<PlanePoint>; // closed implicitly
using Vec3 = std::array<float, 3>;

// A closed contour in plane coordinates with its arc length and a hash grid of its segments
// (segment i from vertex i to the next), built once and then only read.
struct PlanarContour
{
    std::vector<PlanePoint> points;
    std::vector<float> cumulative; // arc length at each vertex
    float total = 0;               // perimeter, closing segment included
    float cell = 1e-4f;
    struct CellHash
    {
        std::size_t operator()(std::uint64_t key) const
        {
            return std::size_t(key * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>, CellHash> grid;
};

struct ContourProjection
{
    float distanceSq = 3.40282347e38f; // largest finite float: nothing found
    float param = 0;                   // arc length of the nearest point, in [0, total)
    std::uint64_t segment = 0;
    float t = 0;
    PlanePoint tangent{0, 0};
};

// Repeated points (squared distance 1e-12) and a closing repeat are dropped; the cell is at
// least 1e-4.
PlanarContour buildPlanarContour(const std::vector<Vec3> &polyline, const PlaneFrame &frame,
                                 float cellSize);
// The nearest point among the segments registered in the 3 x 3 cells around the point. A
// point farther than about a cell finds nothing, unless fullScanWhenFar asks for every
// segment then, as a caller that scores by the distance must.
ContourProjection projectOntoContour(const Vec3 &point, const PlanarContour &contour,
                                     const PlaneFrame &frame, bool fullScanWhenFar = false);
ContourProjection nearestOverContours(const PlanePoint &point,
                                      const std::vector<PlanarContour> &contours,
                                      const PlaneFrame &frame, bool fullScanWhenFar = false);

// Unit direction between a and b at t: spherical, linear when nearly parallel, the nearer end
// when antiparallel; (0, 0, 1) when both are zero.
Vec3 slerpDirection(const Vec3 &a, const Vec3 &b, float t);
// Even-odd rule.
bool pointInPolygon(const PlanePoint &p, const PlanePolygon &polygon);
// 0 apart, 1 touching within tolerance, 2 a proper crossing.
int classifySegmentPair(const PlanePoint &p0, const PlanePoint &p1, const PlanePoint &q0,
                        const PlanePoint &q1);
float pointSegmentDistanceSq(const PlanePoint &p, const PlanePoint &a, const PlanePoint &b);
Vec3 normalizeWithFallback(const Vec3 &v, const Vec3 &fallback, const Vec3 &defaultDirection);

// A layer's material polygons in its plane, for tests of the tool axis and of straight moves.
class MaterialPolygons
{
public:
    MaterialPolygons(std::vector<PlanePolygon> polygons, const PlaneFrame &frame, float toolLength);

    // The tool axis from the position up toolLength along the direction (the plane normal for
    // a zero one) meets a polygon: an end inside or an edge touched.
    bool shankCrosses(const Vec3 &position, const Vec3 &direction) const;
    // The axis at the sampled poses strictly between a and b (2 degrees, 0.1 mm).
    bool shankSweepCrosses(const MdsPose &a, const MdsPose &b) const;
    // A sample of the straight move (every step mm) inside a polygon, or the move meeting an
    // edge.
    bool linkCrosses(const Vec3 &a, const Vec3 &b, float step) const;

    const std::vector<PlanePolygon> &polygons() const { return m_polygons; }

private:
    bool segmentCrosses(const PlanePoint &a, const PlanePoint &b) const;
    PlanePoint project(const Vec3 &p) const;

    std::vector<PlanePolygon> m_polygons;
    PlaneFrame m_frame;
    Vec3 m_normal;
    float m_toolLength;
};

// Where the tool axis from position along direction leaves the cylinder of the given radius
// about the axis point (in the plane); the position itself when it does not.
Vec3 exitOnSafetyCylinder(const Vec3 &position, const Vec3 &direction, const Vec3 &axisPoint,
                          const PlaneFrame &frame, float radius);

// A pose's position and direction in the planning frame (M p + t, M d), widened for the
// collision checks.
PlanningToolPose toPlanningPose(const CombinedMds &mds, const MdsPose &pose);

} // namespace fouraxis
