#pragma once

// Steps shared by the ring procedures: the offset-and-simplify of one level, the ring order
// by start point and the filing of a ring into its chain.

#include "ClipTypes.h"

#include <glm/vec2.hpp>

#include <vector>

namespace Utility {
class ClipperHelper;
enum class PathRelation;
} // namespace Utility

namespace Utility::Internal {

constexpr double kRingPi = 3.14159265359;
// The step factors are single-precision constants in the ring procedures.
constexpr double kFactor04 = static_cast<double>(0.4f);
constexpr double kFactor08 = static_cast<double>(0.8f);
constexpr double kFactor09 = static_cast<double>(0.9f);
constexpr double kFactor11 = static_cast<double>(1.1f);
constexpr double kFactor18 = static_cast<double>(1.8f);

// Arc tolerance of the offsets that only test a level for skipped narrow parts, mm.
constexpr double kNarrowCheckArcTolerance = 0.01;

// InflatePaths with the polygon end type (no arc tolerance: the finest one), then
// SimplifyPaths by 0.001.
Clip::PathsD offsetLevel(const Clip::PathsD &paths, double delta, Clip::JoinType joinType,
                         double miterLimit, int precision, double arcTolerance = 0.0);
// The same with round joins, offset by columns (Clip::InflatePathsByColumns).
Clip::PathsD offsetLevelByColumns(const Clip::PathsD &paths, double delta, int precision);
// Whether any ring's absolute area is below limit.
bool holdsSmallRing(const Clip::PathsD &paths, double limit);
// Sorts rings by the distance of their first point from the start point.
void sortByStartDistance(Clip::PathsD &rings, const glm::vec2 &startPoint);
glm::vec2 narrowPoint(const Clip::PointD &p);

// A ring's bounding box.
struct RingBox
{
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};
RingBox ringBox(const Clip::PathD &ring);

// The boxes a level's filing reads again and again: each chain's last ring, and the boundary's
// rings. Kept beside the chains by attachRing; the boundary's are set with setBoundary.
struct RingAttachBoxes
{
    std::vector<RingBox> lastRings;
    std::vector<RingBox> boundary;
    void setBoundary(const Clip::PathsD &rings);
};

// Files ring into the last chain (searched from the end) whose last ring stands to it in
// relation: restarted at its vertex nearest that ring's start, it joins the chain unless the
// link crosses the boundary, else it starts a chain. A ring without a chain starts one; when
// seed is given and chains is empty, it is first restarted nearest the seed. Returns the
// ring's first point as filed. relation is one of nesting (never Apart): chains whose last
// ring's box is apart from the ring's are passed over without a look at their vertices, and
// boxes, kept in step with chains, says where they are.
Clip::PointD attachRing(const ClipperHelper &helper, Clip::PathD ring, PathRelation relation,
                        std::vector<Clip::PathsD> &chains, const Clip::PathsD &boundary,
                        const glm::vec2 *seed, RingAttachBoxes &boxes);

} // namespace Utility::Internal
